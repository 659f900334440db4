#pragma once
// What the front-end compositions share beyond the look: binding a button to a behaviour of the
// screen, and starting a screen with its sound controller and canvas.
#include "platform/core/Handle.h"
#include "platform/ui/Widgets.h"

namespace scenes::ui {

/// Calls `f(behaviour)` on each click while the behaviour lives.
template <class B, class F>
void On(pb::Button* button, B* behaviour, F f) {
  pb::Handle<B> target(behaviour);
  button->add_on_click([target, f] {
    if (B* b = target.get()) f(*b);
  });
}

/// A menu screen: the long-lived sound controller, then the screen's canvas (see ScreenCanvas).
pb::Object* Screen(pb::World& w, const char* name, unsigned seed);

}  // namespace scenes::ui
