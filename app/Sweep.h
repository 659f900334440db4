#pragma once
// `paintball simulate --sweep N [--jobs J]`: N seeded matches for every mode, arena and difficulty,
// summed up into the balance table (the autopilot's win rate, place and kills per minute, the bots'
// frags per alive bot-minute and share of shots that hit, the longest firing without a hit, quick
// ends, hit-outs before the release, the time bots stood stuck, the match length), each rate with
// its 95 % confidence interval, and a table of the guns in war.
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

/// A measured rate and the half-width of its 95 % confidence interval (value ± ci).
struct Estimate {
  double value = 0.0;
  double ci = 0.0;
};

/// One row of the table: the figures of every match of one mode, arena and difficulty.
struct SweepRow {
  std::string mode, arena, difficulty;
  int matches = 0;
  int failed = 0;
  Estimate win_rate;              // the autopilot's: free-for-all won, war first by kills
  Estimate mean_place;            // the autopilot's place at the end (1 is best)
  Estimate kills_per_minute;      // the autopilot's, from the release to the end
  Estimate frags_per_bot_minute;  // bot kills per alive bot-minute
  Estimate bot_hit_share;         // bot hits per bot shot
  Estimate quick_end_share;       // matches over within kQuickEndSeconds of the release
  Estimate standoff_within;       // matches whose longest firing without a hit is at most kStandoffLimit
  double longest_standoff = 0.0;  // worst over the matches (s)
  double standoff_p95 = 0.0;      // 95th percentile over the matches (s)
  int early_hit_outs = 0;         // hit-outs before the release, summed
  int shotless_deaths = 0;        // matches in which the player was hit out without having fired
  double stuck_seconds = 0.0;     // per match, summed over the bots (s)
  double longest_still = 0.0;     // worst over the matches (s)
  double match_seconds = 0.0;     // mean, from the release to the end
  int scoreless_bots = 0;         // bots that ended a match without a kill, summed
};

/// The guns in war: the autopilot's kills per minute with each.
struct GunRow {
  int weapon = 0;
  int matches = 0;
  Estimate kills_per_minute;
};

struct SweepResult {
  std::vector<SweepRow> rows;
  std::vector<GunRow> guns;
};

/// A match over this soon after the release counts as a quick end (seconds).
inline constexpr double kQuickEndSeconds = 10.0;
/// The bound the firing-without-a-hit figure is held to (seconds).
inline constexpr double kStandoffLimit = 8.0;

/// The 95 % interval of a share of `n` trials with `hits` successes (Wilson's score interval,
/// given as its centre's distance to either end about the observed share).
Estimate ShareEstimate(int hits, int n);
/// The 95 % interval of a ratio of sums over matches (count_i / time_i summed), by the delta
/// method over the matches, scaled by `scale`.
Estimate RatioEstimate(const std::vector<std::pair<double, double>>& counts_and_times, double scale = 1.0);
/// The mean of the values and the 95 % interval of that mean.
Estimate MeanEstimate(const std::vector<double>& values);

/// The jobs of a sweep: `per_cell` matches (seeds first_seed..first_seed + per_cell - 1, the gun
/// cycling 0..3 with the seed) for each mode, arena and difficulty.
std::vector<MatchJob> SweepJobs(int per_cell, const std::vector<std::string>& arenas, std::uint64_t first_seed = 1);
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
