#pragma once
// A bar with its percentage and status words that change with it: "Loading...", then
// "Downloading...", then "Please wait...". Starts again from empty once full.
#include "platform/core/Handle.h"
#include "screens/LoadingIndicator.h"

namespace pb {
class Text;
}

class loadingtext : public LoadingIndicator {
 public:
  float speed = 200.0f;               // fill per second
  pb::Handle<pb::Text> text;          // the percentage
  pb::Handle<pb::Text> textNormal;    // the status words

  loadingtext() : LoadingIndicator("loadingtext", kImage) {}
  void update() override;

 protected:
  void begin() override;
};
