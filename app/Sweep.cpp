/*
 * Measures game balance by playing a grid of simulated matches and reducing them to rates with 95
 * % margins, printed as a table or as JSON. The job list is built and filtered first, then played
 * as a batch, and each summary lands at the index of its job. That shared index is what links the
 * two lists later, so neither may be reordered or trimmed between playing and summarising.
 * Summaries are then pooled by mode, arena and difficulty into rows, and war matches are also
 * pooled by gun. The exit status reports whether every match was played to its end, not whether
 * the figures look good.
 */
#include "app/Sweep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include <nlohmann/json.hpp>

#include "app/Batch.h"
#include "combat/BotDifficulty.h"
#include "scenes/Arena.h"

namespace app {
namespace {

// Match i of a cell plays gun i % 4, so six matches per cell use guns 0, 1, 2, 3, 0, 1; fewer than
// four leave some guns out.
constexpr int kGuns = 4;
constexpr const char* kModes[] = {"ffa", "war"};

// Stands in for a match that did not start. The result text must stay "failed", since
// SummariseSweep compares against it to keep the zero figures out of the averages.
SimulationSummary failed(const MatchJob& job) {
  SimulationSummary s;
  s.mode = job.options.mode;
  s.seed = job.seed;
  s.difficulty = job.options.difficulty;
  s.arena = job.options.arena;
  s.result = "failed";
  return s;
}


}  // namespace

// The result has one slot per job from the start, so outcomes may arrive in any order and still
// line up with `jobs`. The callbacks hold `jobs` and `out` by reference and are valid only during
// this call. A worker count of zero or less becomes one.
std::vector<SimulationSummary> BatchMatchRunner::run(const std::vector<MatchJob>& jobs, int workers) {
  std::vector<SimulationSummary> out(jobs.size());
  BatchOptions batch;
  batch.jobs = std::max(workers, 1);
  batch.save_coins = false;  // a sweep measures; it earns nothing
  batch.stop = stop_;
  batch.on_outcome = [&](std::size_t i, const MatchOutcome& o) { out[i] = o.started ? o.summary : failed(jobs[i]); };
  const auto plan_of = [&jobs](std::size_t i) {
    MatchPlan plan;
    plan.options = jobs[i].options;
    plan.seed = jobs[i].seed;
    return plan;
  };
  RunBatch(jobs.size(), plan_of, batch);
  return out;
}

// Seeds restart at `first_seed` in each cell, so match i has the same seed and gun in every mode,
// arena and difficulty, and cells differ only in what is being compared. A `per_cell` of zero or
// less gives no jobs.
std::vector<MatchJob> SweepJobs(int per_cell, const std::vector<std::string>& arenas, std::uint64_t first_seed) {
  std::vector<MatchJob> jobs;
  for (const char* mode : kModes)
    for (const std::string& arena : arenas)
      for (const BotDifficulty& level : BotDifficulties())
        for (int i = 0; i < per_cell; ++i) {
          MatchJob job;
          job.options.mode = mode;
          job.options.arena = arena;
          job.options.difficulty = std::string(level.name);
          job.seed = first_seed + static_cast<std::uint64_t>(i);
          job.options.weapon = i % kGuns;
          jobs.push_back(std::move(job));
        }
  return jobs;
}

std::vector<MatchJob> SweepJobsFor(const SimulateOptions& options, const std::vector<std::string>& arenas) {
  std::vector<MatchJob> jobs = SweepJobs(options.sweep.value_or(1), arenas, options.sweep_first_seed);
  // Filtering comes after the full grid is built, so the jobs that remain keep the seed and gun
  // they have in an unrestricted sweep. An option narrows the grid only when its `_given` flag is
  // set; its default value alone does not.
  std::erase_if(jobs, [&options](const MatchJob& job) {
    return (options.mode_given && job.options.mode != options.mode) ||
           (options.difficulty_given && job.options.difficulty != options.difficulty) ||
           (options.arena_given && job.options.arena != options.arena);
  });
  return jobs;
}

// Wilson's interval keeps a real margin at the extremes, where the plain normal formula gives
// zero. For 10 hits of 10 the interval runs from about 0.72 to 1, so the result is 1 with a margin
// of about 0.28.
Estimate ShareEstimate(int hits, int n) {
  if (n <= 0) return {};
  constexpr double z = 1.96;
  const double p = static_cast<double>(hits) / n;
  const double denominator = 1.0 + z * z / n;
  const double centre = (p + z * z / (2.0 * n)) / denominator;
  const double half = z * std::sqrt(p * (1.0 - p) / n + z * z / (4.0 * n * n)) / denominator;
  // Reported about the observed share: the larger distance to an end of Wilson's interval.
  return {p, std::max(centre + half - p, p - (centre - half))};
}

// Divides total count by total time instead of averaging per-match ratios, so short matches do not
// weigh as much as long ones. Pairs (2, 60) and (4, 60) with scale 60 give 6 / 120 × 60 = 3 per
// minute; the residuals are -1 and 1, and the margin comes to 1.96. Zero total time returns early
// to avoid dividing by it, and a single pair has no spread to measure, so its margin is 0.
Estimate RatioEstimate(const std::vector<std::pair<double, double>>& xs, double scale) {
  const double n = static_cast<double>(xs.size());
  double count = 0.0, time = 0.0;
  for (const auto& [c, t] : xs) {
    count += c;
    time += t;
  }
  if (time <= 0.0) return {};
  const double r = count / time;
  if (xs.size() < 2) return {r * scale, 0.0};
  double spread = 0.0;  // the residuals count - r × time, over the mean time
  for (const auto& [c, t] : xs) spread += (c - r * t) * (c - r * t);
  const double mean_time = time / n;
  const double variance = spread / (n - 1.0) / (mean_time * mean_time) / n;
  return {r * scale, 1.96 * std::sqrt(variance) * scale};
}

// The margin uses the sample variance (n - 1), which is why one value returns early with a margin
// of 0. Values 1 and 3 give a mean of 2 and a margin of 1.96.
Estimate MeanEstimate(const std::vector<double>& values) {
  if (values.empty()) return {};
  const double n = static_cast<double>(values.size());
  double sum = 0.0;
  for (double v : values) sum += v;
  const double mean = sum / n;
  if (values.size() < 2) return {mean, 0.0};
  double spread = 0.0;
  for (double v : values) spread += (v - mean) * (v - mean);
  return {mean, 1.96 * std::sqrt(spread / (n - 1.0) / n)};
}

SweepResult SummariseSweep(const std::vector<MatchJob>& jobs, const std::vector<SimulationSummary>& played) {
  struct Cell {
    int failed = 0, wins = 0, quick = 0, within = 0, early = 0, shotless = 0, scoreless = 0;
    std::vector<std::pair<double, double>> kills, frags, hits;
    std::vector<double> places, standoffs;
    double play = 0.0, stuck = 0.0, still = 0.0;
  };
  // The map sorts its keys alphabetically; this list keeps the cells in the order the jobs first
  // name them, which becomes the row order.
  std::vector<std::tuple<std::string, std::string, std::string>> order;
  std::map<std::tuple<std::string, std::string, std::string>, Cell> cells;
  std::map<int, std::vector<std::pair<double, double>>> guns;  // weapon -> kills and seconds per match
  for (std::size_t i = 0; i < jobs.size() && i < played.size(); ++i) {
    const MatchJob& job = jobs[i];
    const SimulationSummary& s = played[i];
    const auto key = std::make_tuple(job.options.mode, job.options.arena, job.options.difficulty);
    // Must run before `cells[key]`, which inserts the key and would make every cell look already
    // seen.
    if (!cells.count(key)) order.push_back(key);
    Cell& c = cells[key];
    // Unfinished matches count as failed too. The cell already exists by now, so one whose matches
    // all failed still gets a row.
    if (s.result == "failed" || s.result == "unfinished") {
      ++c.failed;
      continue;
    }
    const bool war = job.options.mode == "war";
    // Free-for-all goes by the result, war by place, where 1 is the most kills. Each comparison
    // adds 0 or 1.
    c.wins += war ? s.place == 1 : s.result == "win";
    c.places.push_back(s.place);
    c.kills.emplace_back(s.kills, s.play_seconds);
    c.frags.emplace_back(s.bot_frags, s.bot_alive_seconds);
    // Shots take the place of time here, so the ratio is hits per shot over the whole cell.
    c.hits.emplace_back(s.bot_hits, s.bot_shots);
    c.play += s.play_seconds;
    // War matches never count as quick, so their share stays 0.
    c.quick += !war && s.play_seconds <= kQuickEndSeconds;
    c.standoffs.push_back(s.longest_standoff);
    c.within += s.longest_standoff <= kStandoffLimit;
    // Event times are relative to the release, so a negative one happened before it.
    for (const MatchEvent& e : s.events) c.early += e.kind == MatchEvent::Kind::HitOut && e.t < 0.0;
    c.shotless += s.player_deaths > 0 && !s.combatants.empty() && s.combatants[0].shots == 0;
    c.stuck += s.stuck_seconds;
    c.still = std::max(c.still, s.longest_still);
    // Starts at 1 because the player is listed first. A bot without kills in three matches counts
    // three times.
    for (std::size_t k = 1; k < s.combatants.size(); ++k) c.scoreless += s.combatants[k].kills == 0;
    if (war) guns[job.options.weapon].emplace_back(s.kills, s.play_seconds);
  }
  SweepResult r;
  for (const auto& key : order) {
    Cell& c = cells[key];
    SweepRow row;
    std::tie(row.mode, row.arena, row.difficulty) = key;
    // Matches that failed pushed no place, so this counts only the completed ones and is the
    // denominator of every share below.
    const int n = static_cast<int>(c.places.size());
    row.matches = n;
    row.failed = c.failed;
    // With no completed match the divisions by `n` and the reads from `standoffs` below would be
    // invalid.
    if (n > 0) {
      row.win_rate = ShareEstimate(c.wins, n);
      row.mean_place = MeanEstimate(c.places);
      row.kills_per_minute = RatioEstimate(c.kills, 60.0);
      row.frags_per_bot_minute = RatioEstimate(c.frags, 60.0);
      row.bot_hit_share = RatioEstimate(c.hits);
      row.quick_end_share = ShareEstimate(c.quick, n);
      row.standoff_within = ShareEstimate(c.within, n);
      // Both the worst value and the percentile below read by position and need ascending order.
      std::sort(c.standoffs.begin(), c.standoffs.end());
      row.longest_standoff = c.standoffs.back();
      // Nearest rank: for 30 matches 0.95 × 30 = 28.5 rounds up to 29, index 28. In small cells,
      // such as 10 matches, this is the worst value itself.
      row.standoff_p95 = c.standoffs[static_cast<std::size_t>(std::ceil(0.95 * n)) - 1];
      row.early_hit_outs = c.early;
      row.shotless_deaths = c.shotless;
      row.stuck_seconds = c.stuck / n;
      row.longest_still = c.still;
      row.match_seconds = c.play / n;
      row.scoreless_bots = c.scoreless;
    }
    r.rows.push_back(row);
  }
  for (const auto& [weapon, g] : guns)
    r.guns.push_back({weapon, static_cast<int>(g.size()), RatioEstimate(g, 60.0)});
  return r;
}

namespace {

std::string pm(const Estimate& e, const char* format) {
  char a[32], b[32];
  std::snprintf(a, sizeof a, format, e.value);
  std::snprintf(b, sizeof b, format, e.ci);
  return std::string(a) + "±" + b;
}

// Scales value and margin alike, so a share of 0.25 with a margin of 0.1 reads 25±10.
std::string percent(const Estimate& e) { return pm({e.value * 100.0, e.ci * 100.0}, "%.0f"); }

// A braced list of pairs that each start with a string becomes a JSON object, and the ordered type
// keeps the keys as written.
nlohmann::ordered_json estimate(const Estimate& e) { return {{"value", e.value}, {"ci95", e.ci}}; }

}  // namespace

std::string SweepText(const SweepResult& r) {
  std::string out =
      "Every rate with its 95 % confidence interval (±). win: free-for-all won, war first by kills;\n"
      "quick: matches over within 10 s of the release; firing w/o hit: the longest stretch a bot\n"
      "fired (gaps under 1 s) without a hit, worst and 95th percentile, and the share of matches\n"
      "at most 8 s; early: hit-outs before the release; shotless: player hit out before firing.\n\n"
      "mode  arena        level   matches  win       place      kills/min   frags/bot-min  bot hit share  "
      "quick    firing w/o hit (worst, p95, <=8 s)  early  shotless  stuck s  still s  match s  scoreless\n";
  // Reused for every row; snprintf cuts a longer line short instead of overrunning it.
  char line[512];
  for (const SweepRow& row : r.rows) {
    // The temporary strings behind the `c_str()` calls live until the end of this statement, so
    // they must stay inside the call. The widths here have to follow the heading above when a
    // column changes.
    std::snprintf(line, sizeof line,
                  "%-4s  %-11s  %-6s  %7d  %-8s  %-9s  %-10s  %-13s  %-13s  %-7s  %5.1fs %5.1fs %-10s          %5d  %8d  %7.1f  %6.1fs  %7.1f  %9d%s\n",
                  row.mode.c_str(), row.arena.c_str(), row.difficulty.c_str(), row.matches,
                  percent(row.win_rate).c_str(), pm(row.mean_place, "%.2f").c_str(),
                  pm(row.kills_per_minute, "%.2f").c_str(), pm(row.frags_per_bot_minute, "%.2f").c_str(),
                  percent(row.bot_hit_share).c_str(), percent(row.quick_end_share).c_str(), row.longest_standoff,
                  row.standoff_p95, percent(row.standoff_within).c_str(), row.early_hit_outs, row.shotless_deaths,
                  row.stuck_seconds, row.longest_still, row.match_seconds, row.scoreless_bots,
                  row.failed ? ("  (" + std::to_string(row.failed) + " failed)").c_str() : "");
    out += line;
  }
  out += "\nwar, the autopilot's kills per minute by gun:\n";
  for (const GunRow& g : r.guns) {
    std::snprintf(line, sizeof line, "  gun %d  %4d matches  %s kills/min\n", g.weapon, g.matches,
                  pm(g.kills_per_minute, "%.2f").c_str());
    out += line;
  }
  return out;
}

// Shares stay fractions here, while the text table shows percentages; rates are per minute in
// both.
std::string SweepJson(const SweepResult& r) {
  nlohmann::ordered_json j;
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const SweepRow& row : r.rows) {
    nlohmann::ordered_json e;
    e["mode"] = row.mode;
    e["arena"] = row.arena;
    e["difficulty"] = row.difficulty;
    e["matches"] = row.matches;
    e["failed"] = row.failed;
    e["win_rate"] = estimate(row.win_rate);
    e["mean_place"] = estimate(row.mean_place);
    e["kills_per_minute"] = estimate(row.kills_per_minute);
    e["frags_per_bot_minute"] = estimate(row.frags_per_bot_minute);
    e["bot_hit_share"] = estimate(row.bot_hit_share);
    e["quick_end_share"] = estimate(row.quick_end_share);
    e["standoff_within_limit"] = estimate(row.standoff_within);
    e["longest_standoff"] = row.longest_standoff;
    e["standoff_p95"] = row.standoff_p95;
    e["early_hit_outs"] = row.early_hit_outs;
    e["shotless_deaths"] = row.shotless_deaths;
    e["stuck_seconds_per_match"] = row.stuck_seconds;
    e["longest_still"] = row.longest_still;
    e["match_seconds"] = row.match_seconds;
    e["scoreless_bots"] = row.scoreless_bots;
    rows.push_back(std::move(e));
  }
  j["rows"] = std::move(rows);
  nlohmann::ordered_json guns = nlohmann::ordered_json::array();
  for (const GunRow& g : r.guns)
    guns.push_back({{"weapon", g.weapon}, {"matches", g.matches}, {"kills_per_minute", estimate(g.kills_per_minute)}});
  j["war_guns"] = std::move(guns);
  return j.dump(2) + "\n";
}

// The report is printed even when matches failed; the status then becomes 1. Unfinished matches
// count towards that as well.
int RunSweep(const SimulateOptions& options, std::function<bool()> stop) {
  const std::vector<MatchJob> jobs = SweepJobsFor(options, scenes::ArenaNames());
  BatchMatchRunner runner(stop);
  const std::vector<SimulationSummary> played = runner.run(jobs, options.jobs);
  const SweepResult result = SummariseSweep(jobs, played);
  const std::string out = options.json ? SweepJson(result) : SweepText(result);
  std::fputs(out.c_str(), stdout);
  int failures = 0;
  for (const SweepRow& row : result.rows) failures += row.failed;
  return failures ? 1 : 0;
}

}  // namespace app
