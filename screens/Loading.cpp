/*
 * Each frame, turns the ring and moves its fill one step, with `up` carrying the direction from
 * one frame to the next.
 */
#include "screens/Loading.h"

#include "platform/ui/Widgets.h"

void Loading::update() {
  if (!ready()) return;
  turn(rotateSpeed * time().delta_time());
  const float f = imageComp->fill_amount();
  if (f < 0.3f && up) imageComp->set_fill_amount(f + openSpeed);
  else if (f >= 0.3f && up) up = false;
  else if (!up && f >= 0.02f) imageComp->set_fill_amount(f - closeSpeed);
  else if (!up && f < 0.02f) up = true;
}
