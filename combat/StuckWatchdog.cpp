/*
 * Times how long a walking bot stays near one anchor point, escalating its verdict.
 */
#include "combat/StuckWatchdog.h"

#include <algorithm>

#include <glm/geometric.hpp>

StuckWatchdog::Verdict StuckWatchdog::watch(bool walking, glm::vec3 here, double now) {
  if (!walking || since_ < 0.0 || glm::distance(here, anchor_) >= kDistance) {
    anchor_ = here;
    since_ = walking ? now : -1.0;
    last_repath_ = -1.0;
    return Verdict::Fine;
  }
  if (now - since_ >= kRelocateSeconds) {
    // Makes the next call set a new anchor, so Relocate isn't repeated every frame.
    since_ = -1.0;
    return Verdict::Relocate;
  }
  if (now - std::max(since_, last_repath_) >= kRepathSeconds) {
    last_repath_ = now;
    return Verdict::Repath;
  }
  return Verdict::Fine;
}
