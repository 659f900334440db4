#pragma once
// The kill cam: while the player is out, an inset shows the last seconds before the hit from the
// killer's eyes. It plays the match recorded so far again in a world of its own beside the live
// one, on the same thread: first at full speed to a few seconds before the hit (a slice of
// frames each live frame, so the game never stalls), then a recorded frame each live frame.
#include <cstddef>
#include <memory>

#include <glm/vec2.hpp>

#include "progress/ReplayFile.h"

namespace pb {
class Object;
namespace render {
class Renderer;
}
}  // namespace pb

namespace app {

class ReplayPlayer;
class ReplayRecorder;

class KillCam {
 public:
  /// Seconds of the match shown before the hit.
  static constexpr double kSecondsBefore = 3.0;
  /// Frames played at full speed, each live frame, on the way to the start of those seconds.
  static constexpr int kCatchUpFramesPerFrame = 600;

  explicit KillCam(const ReplayRecorder& recorder);
  ~KillCam();
  KillCam(const KillCam&) = delete;
  KillCam& operator=(const KillCam&) = delete;

  /// After each step of the live world: starts when the player is hit out (when `enabled`), plays
  /// on while the death view lasts, ends with it.
  void after_step(bool enabled);
  /// Draws the inset over the frame just drawn (a screen of `screen` pixels).
  void draw(pb::render::Renderer& renderer, glm::ivec2 screen);
  /// Whether the inset is shown.
  bool showing() const;

 private:
  void stop();

  const ReplayRecorder& recorder_;
  Replay replay_;
  std::unique_ptr<ReplayPlayer> player_;
  pb::Object* eye_ = nullptr;
  int killer_ = -1;
  std::size_t from_ = 0;  // the first frame shown
  bool was_dead_ = false;
};

}  // namespace app
