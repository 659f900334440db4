/*
 * loadScene shows the overlay and starts a routine that keeps the background load in `operation`
 * and turns the spinner once a frame until the load is done. A missing canvas or spinner is logged
 * but does not stop the load.
 */
#include "screens/ProgressSceneLoader.h"

#include <cmath>

#include "platform/core/World.h"
#include "platform/ui/Widgets.h"
#include "screens/ScreenSupport.h"

namespace {
constexpr const char* kClass = "ProgressSceneLoader";
}

void ProgressSceneLoader::awake() { canvas = object().get_in_children<pb::Canvas>(true); }

void ProgressSceneLoader::loadScene(const std::string& sceneName) {
  if (canvas) canvas->object().set_active(true);
  else screens::report(kClass, *this, "canvas: no canvas among the loader's children; loading without the overlay");
  if (!rotater) screens::report(kClass, *this, "rotater is not set; loading without the spinner");
  start_routine(loadingBegin(sceneName));
}

pb::Routine ProgressSceneLoader::loadingBegin(std::string sceneName) {
  operation = world().load_scene_async(sceneName);
  if (!operation) co_return;  // unknown scene: the world has logged it
  for (;;) {
    if (operation->is_done()) {
      operation.reset();
      co_return;
    }
    updateRotation();
    co_await pb::next_frame();
  }
}

// The step is subtracted, so the angle runs from 0 down towards -360 and fmod keeps its sign. A
// frame of 0.02 s turns the spinner by 50 x 0.02 = 1 degree.
void ProgressSceneLoader::updateRotation() {
  // Kept within one turn so the angle never grows out of float precision on a long load.
  rotationEuler.z = std::fmod(rotationEuler.z - kSpinDegreesPerSecond * time().delta_time(), 360.0f);
  pb::Image* image = rotater.get();
  pb::UiRect* rect = image ? image->object().get<pb::UiRect>() : nullptr;
  if (rect) rect->rotation_degrees = rotationEuler.z;
}
