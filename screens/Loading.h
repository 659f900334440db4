#pragma once
// A ring that spins while its arc grows to 0.3 and shrinks to 0.02, over and over. The fill steps
// are per frame, not per second.
#include "screens/LoadingIndicator.h"

class Loading : public LoadingIndicator {
 public:
  bool up = true;             // growing
  float rotateSpeed = 200.0f;  // degrees per second
  float openSpeed = 0.005f;    // fill added per frame while growing
  float closeSpeed = 0.01f;    // fill taken per frame while shrinking

  Loading() : LoadingIndicator("Loading", kRect | kImage) {}
  void update() override;

 protected:
  void begin() override { up = true; }
};
