#pragma once
// A spinner that jumps between five positions 72 degrees apart, clockwise: the angle count grows
// at `rotateSpeed` a second and each whole count is one position further.
#include "screens/LoadingIndicator.h"

class simplerotate : public LoadingIndicator {
 public:
  float rotateSpeed = 200.0f;  // counts per second
  float currentvalue = 0.0f;   // the accumulated count

  simplerotate() : LoadingIndicator("simplerotate", kRect) {}
  void update() override;
};
