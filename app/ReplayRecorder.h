#pragma once
// Records every match played in the game's own world (in a window or a headless scene run) into
// `replays/` in the data folder: from the frame its scene is built to the frame it ends, or, when
// the game leaves it or stops first, as far as it went, marked unfinished. The newest
// kKeptReplays stay; those moved to `replays/kept/` stay for good.
#include <cstddef>
#include <optional>
#include <string>

#include "app/Simulation.h"

namespace pb {
class Input;
class World;
}  // namespace pb

namespace app {

class ReplayRecorder {
 public:
  ReplayRecorder(pb::World& world, pb::Input& input);
  /// A match still being recorded is written, unfinished.
  ~ReplayRecorder();
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  /// Around each step of the world, with the time step given to it.
  void before_step(double dt);
  void after_step();

  /// The match being recorded, or nullptr between matches.
  const Simulation* match() const { return sim_ ? &*sim_ : nullptr; }
  /// The file the last recording went to; empty before any.
  const std::string& last_written() const { return last_written_; }

 private:
  void begin_if_match();
  void write(Replay replay);

  pb::World& world_;
  pb::Input& input_;
  std::optional<Simulation> sim_;
  std::uint64_t seen_load_ = 0;
  std::optional<Replay> before_leaving_;
  std::string last_written_;
};

}  // namespace app
