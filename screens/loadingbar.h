#pragma once
// A bar that fills at `speed` a second and starts again from empty once full.
#include "screens/LoadingIndicator.h"

class loadingbar : public LoadingIndicator {
 public:
  float speed = 0.0f;  // fill per second; the scene sets it

  loadingbar() : LoadingIndicator("loadingbar", kImage) {}
  void update() override;

 protected:
  explicit loadingbar(const char* class_name) : LoadingIndicator(class_name, kImage) {}
  void begin() override;
};
