/*
 * Finds the indicator's widgets once at creation, checks them against the needs mask, and supplies
 * the turning step that subclasses use.
 */
#include "screens/LoadingIndicator.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"
#include "screens/ScreenSupport.h"

void LoadingIndicator::awake() {
  rectComponent = object().get<pb::UiRect>();
  imageComp = object().get<pb::Image>();
  ready_ = true;
  // A missing widget counts only if its bit is set in needs_, so an indicator without kImage still
  // runs with imageComp null.
  if ((needs_ & kRect) && !rectComponent) {
    screens::report(class_name_, *this, "rectComponent: the object has no layout rectangle; the indicator stands still");
    ready_ = false;
  }
  if ((needs_ & kImage) && !imageComp) {
    screens::report(class_name_, *this, "imageComp: the object has no image; the indicator stands still");
    ready_ = false;
  }
  if (ready_) begin();
}

void LoadingIndicator::turn(float degrees) const {
  // Kept within one turn so a long wait never eats into the angle's precision.
  rectComponent->rotation_degrees = std::fmod(rectComponent->rotation_degrees + degrees, 360.0f);
}
