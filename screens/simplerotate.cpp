#include "screens/simplerotate.h"

#include "platform/ui/Widgets.h"

void simplerotate::update() {
  if (!ready()) return;
  currentvalue += rotateSpeed * time().delta_time();
  const auto n = static_cast<long long>(currentvalue);
  // -72 n degrees, taken within one turn: the same five positions at any count.
  rectComponent->rotation_degrees = -72.0f * static_cast<float>(n % 5);
}
