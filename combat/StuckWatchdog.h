#pragma once
// Notices a bot that has somewhere to walk and is not getting there. Fed once a frame with
// whether the bot is walking and where it is, it answers what the bot should do about it.
#include <glm/vec3.hpp>

class StuckWatchdog {
 public:
  /// Progress is moving this far (units) from where it last made progress.
  static constexpr float kDistance = 1.0f;
  /// Without progress this long it should walk somewhere else, and again each time as long
  /// (soon enough that it is moving again before 3 s are out) (seconds).
  static constexpr float kRepathSeconds = 2.0f;
  /// Without progress this long it should be put somewhere free (seconds).
  static constexpr float kRelocateSeconds = 10.0f;

  enum class Verdict { Fine, Repath, Relocate };

  /// `walking`: it has a destination and its agent is moving it there (not stepping aside).
  Verdict watch(bool walking, glm::vec3 here, double now);

 private:
  glm::vec3 anchor_{0.0f};    // where it last made progress
  double since_ = -1.0;       // and when; below 0 while it is not walking
  double last_repath_ = -1.0; // when it was last sent elsewhere
};
