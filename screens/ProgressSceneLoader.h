#pragma once
// A loading overlay with a spinner: shows its canvas and loads a scene in the background, turning
// the spinner at 50 degrees a second (clockwise) until the new scene takes over. The old scene
// runs on under the overlay meanwhile. It reports no progress figure.
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace pb {
class AsyncOperation;
class Canvas;
class Image;
}  // namespace pb

class ProgressSceneLoader : public pb::Behaviour {
 public:
  /// Spinner speed in degrees per second of scaled time.
  static constexpr float kSpinDegreesPerSecond = 50.0f;

  /// The overlay: the first canvas among the loader's children (inactive ones too), found at
  /// creation. Its object is expected to start inactive.
  pb::Canvas* canvas = nullptr;
  pb::Handle<pb::Image> rotater;                   // the spinner
  std::shared_ptr<pb::AsyncOperation> operation;  // the load in progress, or none
  glm::vec3 rotationEuler{0.0f};                   // the spinner's angles in degrees (x, y, z)

  /// Shows the overlay and loads `sceneName` in the background.
  void loadScene(const std::string& sceneName);
  /// Turns the spinner one frame's step.
  void updateRotation();

  pb::Routine loadingBegin(std::string sceneName);

  void awake() override;
};
