#pragma once
// A spinner that turns clockwise at `rotateSpeed` degrees a second.
#include "screens/LoadingIndicator.h"

class SimpleLoading : public LoadingIndicator {
 public:
  float rotateSpeed = 200.0f;  // degrees per second

  SimpleLoading() : LoadingIndicator("SimpleLoading", kRect) {}
  void update() override {
    if (ready()) turn(-rotateSpeed * time().delta_time());
  }
};
