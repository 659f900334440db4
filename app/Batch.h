#pragma once
// Many seeded matches on worker threads. Each match is played in a world of its own (its own scene
// singletons, session, save record and data folder: nothing is shared between matches but
// read-only data), exactly as `paintball simulate` plays it alone, so a batch gives the same
// summaries as the same matches run one by one, whatever the number of workers, and matches
// stepped in turn on one thread (MatchRun) are the same matches too.
//
// The coins of every finished match reach the save file of the calling thread's data folder, in
// the order of the plans, each under a lock on that folder: matches finishing at once, and other
// processes saving meanwhile, lose none.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Simulation.h"

namespace pb {
class World;
}

namespace app {

/// One match of a batch.
struct MatchPlan {
  SimulateOptions options;  // mode and weapon
  std::uint64_t seed = 0;
  /// Runs on the worker's thread once the match's world is set up, before the match scene loads
  /// (to change a setting for this match only); may be empty.
  std::function<void(pb::World&)> before_start;
};

struct MatchOutcome {
  bool started = false;
  std::string error;  // why the match could not start
  std::string record_error;  // why its recording (options.record) could not be written
  SimulationSummary summary;
};

struct BatchOptions {
  /// Matches played at once, each on a thread of its own [Limit: >= 1; more than the plans is
  /// the number of plans].
  int jobs = 1;
  /// Whether the coins of the finished matches are added to the save file.
  bool save_coins = true;
  /// Called on the calling thread with each outcome, in the order of the plans, as soon as it and
  /// every one before it have finished; may be empty.
  std::function<void(std::size_t index, const MatchOutcome&)> on_outcome;
  /// Polled by the workers between frames; true stops the matches that run (they come back
  /// "unfinished") and starts no more. May be empty.
  std::function<bool()> stop;
};

/// Plays the plans `plan_of(0)` to `plan_of(count - 1)` (called on the worker threads), handing
/// each outcome to `options.on_outcome` in that order. Only a few outcomes (four per worker) wait
/// for earlier ones at a time, and none is kept once handed on: memory stays the same however
/// many matches are played.
///
/// Match folders are made in the system's temporary folder ($TMPDIR), or in /tmp or /var/tmp when
/// that cannot be used (a warning says so); those a killed batch left behind are removed first.
void RunBatch(std::size_t count, const std::function<MatchPlan(std::size_t)>& plan_of, const BatchOptions& options);
/// As above, for a list of plans, also returning every outcome in the order of `plans`.
std::vector<MatchOutcome> RunBatch(const std::vector<MatchPlan>& plans, const BatchOptions& options);

/// One plan in a world made for it, with `data_folder` as the world's data folder, stepped a frame
/// at a time on the calling thread. Any number may live on one thread and be stepped in turn.
class MatchRun {
 public:
  MatchRun(const MatchPlan& plan, const std::string& data_folder);
  ~MatchRun();
  MatchRun(const MatchRun&) = delete;
  MatchRun& operator=(const MatchRun&) = delete;

  /// Runs one frame; false once the match has ended (or never started).
  bool step();
  /// The outcome so far: the summary of the match played up to now.
  MatchOutcome outcome() const;
  /// The record of the match so far (with options.record set).
  Replay recording() const;
  pb::World& world();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  MatchOutcome start_;
};

/// Plays one plan on the calling thread in a world made for it, with `data_folder` as the world's
/// data folder for the match. What each worker of RunBatch does.
MatchOutcome PlayMatch(const MatchPlan& plan, const std::string& data_folder,
                       const std::function<bool()>& stop = {});

/// Adds `coins` to the save file in the calling thread's data folder, under a lock on the folder.
void AddCoinsToSave(int coins);

}  // namespace app
