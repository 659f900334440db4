#pragma once
// A world for tests: fixed 1/60 s frames, a known seed, and helpers to run time forward.
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/World.h"

namespace test {

class TestWorld : public pb::World {
 public:
  static constexpr double kFrame = 1.0 / 60.0;
  explicit TestWorld(std::uint64_t seed = 7) : pb::World(seed) {}

  void frames(int n) {
    for (int i = 0; i < n; ++i) step(kFrame);
  }
  /// Runs whole frames until `seconds` of real frame time have passed.
  void run_for(double seconds) { frames(static_cast<int>(std::ceil(seconds / kFrame - 1e-9))); }
};

/// Writes what happens to it into a shared event list, as "name:event".
class Recorder : public pb::Behaviour {
 public:
  Recorder(std::vector<std::string>& events, std::string name)
      : events_(events), name_(std::move(name)) {}
  void awake() override { note("awake"); }
  void on_enable() override { note("enable"); }
  void on_disable() override { note("disable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void on_destroy() override { note("destroy"); }

  void note(const std::string& what) { events_.push_back(name_ + ":" + what); }

 private:
  std::vector<std::string>& events_;
  std::string name_;
};

/// Counts of each event name in `events` for one recorder.
inline int count(const std::vector<std::string>& events, const std::string& entry) {
  int n = 0;
  for (const auto& e : events) n += (e == entry);
  return n;
}

inline std::ptrdiff_t index_of(const std::vector<std::string>& events, const std::string& entry) {
  for (std::size_t i = 0; i < events.size(); ++i)
    if (events[i] == entry) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

}  // namespace test
