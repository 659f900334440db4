/*
 * Copies the camera's pose in the late pass; without a camera the object keeps its pose and logs
 * one error in its lifetime.
 */
#include "combat/followRealCam.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"

void followRealCam::late_update() {
  const pb::Object* cam = realcam.get();
  if (!cam) {
    if (!missing_logged_)
      pb::log::error("followRealCam on '" + object().name() + "': realcam is missing; it stays put");
    missing_logged_ = true;
    return;
  }
  transform().set_position(cam->transform().position());
  transform().set_rotation(cam->transform().rotation());
}
