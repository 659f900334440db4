#include "app/Sweep.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

#include <nlohmann/json.hpp>

#include "app/Batch.h"
#include "combat/BotDifficulty.h"
#include "scenes/Arena.h"

namespace app {
namespace {

constexpr int kGuns = 4;
constexpr const char* kModes[] = {"ffa", "war"};

SimulationSummary failed(const MatchJob& job) {
  SimulationSummary s;
  s.mode = job.options.mode;
  s.seed = job.seed;
  s.difficulty = job.options.difficulty;
  s.arena = job.options.arena;
  s.result = "failed";
  return s;
}

double per_minute(double count, double seconds) { return seconds > 0.0 ? count * 60.0 / seconds : 0.0; }

}  // namespace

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

std::vector<MatchJob> SweepJobs(int per_cell, const std::vector<std::string>& arenas) {
  std::vector<MatchJob> jobs;
  for (const char* mode : kModes)
    for (const std::string& arena : arenas)
      for (const BotDifficulty& level : BotDifficulties())
        for (int i = 0; i < per_cell; ++i) {
          MatchJob job;
          job.options.mode = mode;
          job.options.arena = arena;
          job.options.difficulty = std::string(level.name);
          job.seed = static_cast<std::uint64_t>(i + 1);
          job.options.weapon = i % kGuns;
          jobs.push_back(std::move(job));
        }
  return jobs;
}

std::vector<MatchJob> SweepJobsFor(const SimulateOptions& options, const std::vector<std::string>& arenas) {
  std::vector<MatchJob> jobs = SweepJobs(options.sweep.value_or(1), arenas);
  std::erase_if(jobs, [&options](const MatchJob& job) {
    return (options.mode_given && job.options.mode != options.mode) ||
           (options.difficulty_given && job.options.difficulty != options.difficulty) ||
           (options.arena_given && job.options.arena != options.arena);
  });
  return jobs;
}

SweepResult SummariseSweep(const std::vector<MatchJob>& jobs, const std::vector<SimulationSummary>& played) {
  struct Sums {
    int matches = 0, failed = 0, wins = 0, kills = 0, frags = 0, shots = 0, hits = 0, scoreless = 0;
    double play = 0.0, alive = 0.0, standoff = 0.0, stuck = 0.0, still = 0.0;
  };
  std::vector<std::tuple<std::string, std::string, std::string>> order;
  std::map<std::tuple<std::string, std::string, std::string>, Sums> cells;
  std::map<int, std::pair<int, std::pair<double, double>>> guns;  // weapon -> matches, kills, seconds
  for (std::size_t i = 0; i < jobs.size() && i < played.size(); ++i) {
    const MatchJob& job = jobs[i];
    const SimulationSummary& s = played[i];
    const auto key = std::make_tuple(job.options.mode, job.options.arena, job.options.difficulty);
    if (!cells.count(key)) order.push_back(key);
    Sums& c = cells[key];
    if (s.result == "failed" || s.result == "unfinished") {
      ++c.failed;
      continue;
    }
    ++c.matches;
    const bool war = job.options.mode == "war";
    c.wins += war ? s.place == 1 : s.result == "win";
    c.kills += s.kills;
    c.play += s.play_seconds;
    c.alive += s.bot_alive_seconds;
    c.frags += s.bot_frags;
    c.shots += s.bot_shots;
    c.hits += s.bot_hits;
    c.standoff = std::max(c.standoff, s.longest_standoff);
    c.stuck += s.stuck_seconds;
    c.still = std::max(c.still, s.longest_still);
    for (std::size_t k = 1; k < s.combatants.size(); ++k) c.scoreless += s.combatants[k].kills == 0;
    if (war) {
      auto& g = guns[job.options.weapon];
      ++g.first;
      g.second.first += s.kills;
      g.second.second += s.play_seconds;
    }
  }
  SweepResult r;
  for (const auto& key : order) {
    const Sums& c = cells[key];
    SweepRow row;
    std::tie(row.mode, row.arena, row.difficulty) = key;
    row.matches = c.matches;
    row.failed = c.failed;
    if (c.matches > 0) {
      row.win_rate = static_cast<double>(c.wins) / c.matches;
      row.kills_per_minute = per_minute(c.kills, c.play);
      row.frags_per_bot_minute = per_minute(c.frags, c.alive);
      row.bot_hit_share = c.shots > 0 ? static_cast<double>(c.hits) / c.shots : 0.0;
      row.longest_standoff = c.standoff;
      row.stuck_seconds = c.stuck / c.matches;
      row.longest_still = c.still;
      row.match_seconds = c.play / c.matches;
      row.scoreless_bots = c.scoreless;
    }
    r.rows.push_back(row);
  }
  for (const auto& [weapon, g] : guns) r.guns.push_back({weapon, g.first, per_minute(g.second.first, g.second.second)});
  return r;
}

std::string SweepText(const SweepResult& r) {
  std::string out =
      "mode  arena          level   matches  win    kills/min  frags/bot-min  bot hit share  "
      "longest stand-off  stuck s/match  longest still  match s  scoreless bots\n";
  char line[256];
  for (const SweepRow& row : r.rows) {
    std::snprintf(line, sizeof line,
                  "%-4s  %-13s  %-6s  %7d  %4.0f%%  %9.2f  %13.2f  %12.0f%%  %16.1fs  %13.1f  %12.1fs  %7.1f  %14d%s\n",
                  row.mode.c_str(), row.arena.c_str(), row.difficulty.c_str(), row.matches,
                  row.win_rate * 100.0, row.kills_per_minute, row.frags_per_bot_minute,
                  row.bot_hit_share * 100.0, row.longest_standoff, row.stuck_seconds, row.longest_still,
                  row.match_seconds, row.scoreless_bots, row.failed ? ("  (" + std::to_string(row.failed) + " failed)").c_str() : "");
    out += line;
  }
  out += "\nwar, the autopilot's kills per minute by gun:\n";
  for (const GunRow& g : r.guns) {
    std::snprintf(line, sizeof line, "  gun %d  %4d matches  %.2f kills/min\n", g.weapon, g.matches,
                  g.kills_per_minute);
    out += line;
  }
  return out;
}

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
    e["win_rate"] = row.win_rate;
    e["kills_per_minute"] = row.kills_per_minute;
    e["frags_per_bot_minute"] = row.frags_per_bot_minute;
    e["bot_hit_share"] = row.bot_hit_share;
    e["longest_standoff"] = row.longest_standoff;
    e["stuck_seconds_per_match"] = row.stuck_seconds;
    e["longest_still"] = row.longest_still;
    e["match_seconds"] = row.match_seconds;
    e["scoreless_bots"] = row.scoreless_bots;
    rows.push_back(std::move(e));
  }
  j["rows"] = std::move(rows);
  nlohmann::ordered_json guns = nlohmann::ordered_json::array();
  for (const GunRow& g : r.guns)
    guns.push_back({{"weapon", g.weapon}, {"matches", g.matches}, {"kills_per_minute", g.kills_per_minute}});
  j["war_guns"] = std::move(guns);
  return j.dump(2) + "\n";
}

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
