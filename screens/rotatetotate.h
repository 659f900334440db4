#pragma once
// A spinner that turns counter-clockwise at `rotateSpeed` degrees a second.
#include "screens/LoadingIndicator.h"

class rotatetotate : public LoadingIndicator {
 public:
  bool up = false;             // not read
  float rotateSpeed = 200.0f;  // degrees per second

  rotatetotate() : LoadingIndicator("rotatetotate", kRect) {}
  void update() override {
    if (ready()) turn(rotateSpeed * time().delta_time());
  }
};
