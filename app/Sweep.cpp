#include "app/Sweep.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <tuple>

#include <nlohmann/json.hpp>

#include "combat/BotDifficulty.h"
#include "scenes/Arena.h"

extern char** environ;

namespace app {
namespace {

constexpr int kGuns = 4;
constexpr const char* kModes[] = {"ffa", "war"};

struct Child {
  pid_t pid = -1;
  int out = -1;  // read end of its stdout
  std::size_t job = 0;
  std::string text;
};

// Starts `paintball simulate --json ...` for one job; its stdout comes back through a pipe.
bool spawn(const std::string& exe, const MatchJob& job, const std::string& data_dir, Child& child) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const std::string seed = std::to_string(job.seed);
  const std::string weapon = std::to_string(job.options.weapon);
  std::vector<std::string> args = {exe,      "simulate",   "--json",         "--mode",   job.options.mode,
                                   "--seed", seed,         "--weapon",       weapon,     "--difficulty",
                                   job.options.difficulty, "--arena",        job.options.arena,
                                   "--data-dir",           data_dir};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  const int rc = posix_spawn(&child.pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return false;
  }
  child.out = fds[0];
  child.text.clear();
  return true;
}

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

ProcessMatchRunner::ProcessMatchRunner(std::string executable, std::string scratch)
    : executable_(std::move(executable)), scratch_(std::move(scratch)) {}

std::vector<SimulationSummary> ProcessMatchRunner::run(const std::vector<MatchJob>& jobs, int workers) {
  std::vector<SimulationSummary> out(jobs.size());
  std::vector<Child> running;
  std::size_t next = 0;
  workers = std::max(workers, 1);
  while (next < jobs.size() || !running.empty()) {
    while (next < jobs.size() && static_cast<int>(running.size()) < workers) {
      Child c;
      c.job = next;
      const std::string dir = scratch_ + "/job" + std::to_string(next);
      std::error_code ec;
      std::filesystem::create_directories(dir, ec);
      if (spawn(executable_, jobs[next], dir, c)) running.push_back(std::move(c));
      else out[next] = failed(jobs[next]);
      ++next;
    }
    if (running.empty()) continue;
    std::vector<pollfd> fds;
    for (const Child& c : running) fds.push_back({c.out, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    for (std::size_t i = running.size(); i-- > 0;) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Child& c = running[i];
      char buf[4096];
      const ssize_t n = read(c.out, buf, sizeof buf);
      if (n > 0) {
        c.text.append(buf, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // End of its output: collect it.
      close(c.out);
      int status = 0;
      waitpid(c.pid, &status, 0);
      SimulationSummary s;
      out[c.job] = Simulation::from_json(c.text, s) ? s : failed(jobs[c.job]);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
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

int RunSweep(const SimulateOptions& options) {
  std::error_code ec;
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec || exe.empty()) {
    std::fprintf(stderr, "paintball simulate --sweep: cannot find this program's own file\n");
    return 1;
  }
  char scratch_template[] = "/tmp/paintball-sweep-XXXXXX";
  const char* scratch = mkdtemp(scratch_template);
  if (!scratch) {
    std::fprintf(stderr, "paintball simulate --sweep: cannot make a scratch folder: %s\n", std::strerror(errno));
    return 1;
  }
  const std::vector<MatchJob> jobs = SweepJobs(*options.sweep, scenes::ArenaNames());
  ProcessMatchRunner runner(exe, scratch);
  const std::vector<SimulationSummary> played = runner.run(jobs, options.jobs);
  std::filesystem::remove_all(scratch, ec);
  const SweepResult result = SummariseSweep(jobs, played);
  const std::string out = options.json ? SweepJson(result) : SweepText(result);
  std::fputs(out.c_str(), stdout);
  int failures = 0;
  for (const SweepRow& row : result.rows) failures += row.failed;
  return failures ? 1 : 0;
}

}  // namespace app
