#pragma once
// Keeps its object glued to a camera: each frame, after every update, it takes the world position
// and then the world rotation of `realcam`, whatever its own parent's pose.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace pb {
class Object;
}

class followRealCam : public pb::Behaviour {
 public:
  pb::Handle<pb::Object> realcam;  // the camera to follow

  void late_update() override;

 private:
  bool missing_logged_ = false;
};
