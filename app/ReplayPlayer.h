#pragma once
// Plays a recorded match again in a world of its own: the session and the world as the match
// began, then each frame's clicks, input and time step as they were recorded. The same game
// version plays the same match to the byte, so the poses after each frame and the summary at the
// end match the record; the first frame where they do not is where the two runs part.
#include <cstdint>
#include <memory>
#include <string>

#include "progress/ReplayFile.h"
#include "app/Simulation.h"

namespace pb {
class World;
}

namespace app {

class ReplayPlayer {
 public:
  explicit ReplayPlayer(const Replay& replay);
  ~ReplayPlayer();
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  /// Loads the match as it began; false with `error` when it cannot (a mode, arena or difficulty
  /// this game does not have).
  bool start(std::string& error);
  /// Plays the next recorded frame; false when none is left.
  bool step();
  /// Frames played so far (0 before the first).
  std::size_t frame() const { return next_; }
  std::size_t frame_count() const { return replay_.frames.size(); }
  /// The first frame (from 1) after which the poses differed from the record; 0 while none has.
  std::size_t first_divergence() const { return diverged_at_; }
  /// The frame (from 1) at whose end the match ended in this run; 0 while it has not.
  std::size_t ended_at() const { return ended_at_; }
  /// Scaled seconds from the match's start to the end of the frame played last.
  double match_time() const;
  const Replay& replay() const { return replay_; }

  pb::World& world();
  Simulation& simulation();

 private:
  struct Parts;
  const Replay& replay_;
  std::unique_ptr<Parts> parts_;
  std::size_t next_ = 0;
  std::size_t diverged_at_ = 0;
  std::size_t ended_at_ = 0;
  double started_at_ = 0.0;
  std::uint64_t match_load_ = 0;
};

/// What checking a replay found: status 0 the match ends as recorded, 1 it diverges, 2 it cannot be
/// played here; `message` says which, for the terminal.
struct VerifyOutcome {
  int status = 0;
  std::string message;
};
/// Re-plays the whole match headless and compares it with the record.
VerifyOutcome VerifyReplay(const Replay& replay);
/// Reads a replay file for playing: its format, then its game version against this game's.
bool LoadReplayForPlay(const std::string& path, Replay& replay, std::string& error);

}  // namespace app
