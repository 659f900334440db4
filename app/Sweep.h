#pragma once
// `paintball simulate --sweep N [--jobs J]`: N seeded matches for every mode, arena and difficulty,
// summed up into the balance table (the autopilot's win rate and kills per minute, the bots' frags
// per alive bot-minute and share of shots that hit, the longest stand-off without a hit, the time
// bots stood stuck, the match length) and a table of the guns in war.
//
// Matches are handed to a MatchRunner; the one used here plays them on the worker threads of
// `simulate --matches` (app/Batch.h), one world each, J at once, and saves no coins.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Simulation.h"

namespace app {

struct MatchJob {
  SimulateOptions options;  // mode, weapon, difficulty, arena
  std::uint64_t seed = 0;
};

class MatchRunner {
 public:
  virtual ~MatchRunner() = default;
  /// Plays every job, up to `workers` at once; the summaries come back in the jobs' order. A job
  /// that could not be played comes back with result "failed".
  virtual std::vector<SimulationSummary> run(const std::vector<MatchJob>& jobs, int workers) = 0;
};

/// Plays the matches through the batch runner of `simulate --matches`.
class BatchMatchRunner final : public MatchRunner {
 public:
  /// `stop`, polled between frames, ends the sweep early (the rest come back "failed").
  explicit BatchMatchRunner(std::function<bool()> stop = {}) : stop_(std::move(stop)) {}
  std::vector<SimulationSummary> run(const std::vector<MatchJob>& jobs, int workers) override;

 private:
  std::function<bool()> stop_;
};

/// One row of the table: the figures of every match of one mode, arena and difficulty.
struct SweepRow {
  std::string mode, arena, difficulty;
  int matches = 0;
  int failed = 0;
  double win_rate = 0.0;             // the autopilot's: free-for-all won, war first by kills
  double kills_per_minute = 0.0;     // the autopilot's, from "GO!" to the end
  double frags_per_bot_minute = 0.0; // bot kills per alive bot-minute
  double bot_hit_share = 0.0;        // bot hits per bot shot
  double longest_standoff = 0.0;     // worst over the matches (s)
  double stuck_seconds = 0.0;        // per match, summed over the bots (s)
  double longest_still = 0.0;        // worst over the matches (s)
  double match_seconds = 0.0;        // mean, from "GO!" to the end
  int scoreless_bots = 0;            // bots that ended a match without a kill, summed
};

/// The guns in war: the autopilot's kills per minute with each.
struct GunRow {
  int weapon = 0;
  int matches = 0;
  double kills_per_minute = 0.0;
};

struct SweepResult {
  std::vector<SweepRow> rows;
  std::vector<GunRow> guns;
};

/// The jobs of a sweep: `per_cell` matches (seeds 1..per_cell, the gun cycling 0..3 with the
/// seed) for each mode, arena and difficulty.
std::vector<MatchJob> SweepJobs(int per_cell, const std::vector<std::string>& arenas);
/// The jobs of the cells `options` names: a sweep given --mode, --difficulty or --arena plays
/// only that mode, level or arena.
std::vector<MatchJob> SweepJobsFor(const SimulateOptions& options, const std::vector<std::string>& arenas);
/// Sums the summaries (in the jobs' order) into the table.
SweepResult SummariseSweep(const std::vector<MatchJob>& jobs, const std::vector<SimulationSummary>& played);
std::string SweepText(const SweepResult& result);
std::string SweepJson(const SweepResult& result);

/// The whole sweep, printed to stdout; the process's exit status.
int RunSweep(const SimulateOptions& options, std::function<bool()> stop = {});

}  // namespace app
