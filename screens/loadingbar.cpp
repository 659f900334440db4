/*
 * Advances an image's fill by frame time; a fill read as exactly 1 is emptied on that frame
 * instead.
 */
#include "screens/loadingbar.h"

#include "platform/ui/Widgets.h"

void loadingbar::begin() { imageComp->set_fill_amount(0.0f); }

void loadingbar::update() {
  if (!ready()) return;
  const float f = imageComp->fill_amount();
  if (f == 1.0f) imageComp->set_fill_amount(0.0f);
  else imageComp->set_fill_amount(f + speed * time().delta_time());
}
