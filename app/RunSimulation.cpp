// `paintball simulate`: whole matches with no window and no mixer, the summaries on stdout. One
// match plays in the session's world; --matches plays many through the batch runner, one world
// each on --jobs worker threads, with the same summaries as the matches played one by one.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/Batch.h"
#include "app/Simulation.h"
#include "app/Startup.h"
#include "app/Sweep.h"
#include "match/GameManager.h"
#include "platform/services/Files.h"
#include "progress/SaveLoadManager.h"

namespace app {
namespace {

// The process ends now: progress a save could not write is lost, which is a failure of the run.
int saved_or_failed(int status) {
  const std::string& problem = SaveLoadManager::UnsavedProblem();
  if (problem.empty()) return status;
  std::fprintf(stderr, "paintball simulate: the progress was not saved: %s\n", problem.c_str());
  return 1;
}

void print(const SimulateOptions& options, const SimulationSummary& summary) {
  const std::string out = options.json ? Simulation::to_json(summary) : Simulation::to_text(summary);
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
}

// A recording's file name in a folder of them: the match's mode, arena and seed.
std::string record_name(const SimulateOptions& options, std::uint64_t seed) {
  return options.mode + "-" + options.arena + "-" + std::to_string(seed) + std::string(kReplayExtension);
}

int run_batch(Session& session, const SimulateOptions& options) {
  if (!options.record.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.record, ec);
    if (ec) {
      std::fprintf(stderr, "paintball simulate: cannot make the folder %s for the recordings: %s\n",
                   options.record.c_str(), ec.message().c_str());
      return 2;
    }
  }
  const auto plan_of = [&](std::size_t i) {
    MatchPlan plan;
    plan.options = options;
    plan.seed = session.seed + i;
    if (!options.record.empty()) plan.options.record = pb::path_join(options.record, record_name(options, plan.seed));
    return plan;
  };
  BatchOptions batch;
  batch.jobs = options.jobs;
  batch.stop = interrupted;
  int status = 0;
  batch.on_outcome = [&](std::size_t, const MatchOutcome& o) {
    if (!o.started) {
      std::fprintf(stderr, "paintball simulate: seed %llu: %s\n",
                   static_cast<unsigned long long>(o.summary.seed), o.error.c_str());
      status = 1;
      return;
    }
    print(options, o.summary);
    if (o.summary.result == "unfinished") status = 1;
    if (!o.record_error.empty()) {
      std::fprintf(stderr, "paintball simulate: %s\n", o.record_error.c_str());
      status = 1;
    }
  };
  RunBatch(static_cast<std::size_t>(options.matches), plan_of, batch);
  return saved_or_failed(status);
}

}  // namespace

int RunSimulation(Session& session, const SimulateOptions& options) {
  if (options.sweep) return RunSweep(options, interrupted);
  if (options.matches > 1) return run_batch(session, options);
  GameManager::Instance().InitializeGame();
  Simulation sim(session.world, session.input, options, session.seed);
  sim.set_recording(!options.record.empty());
  if (std::string error; !sim.start(error)) {
    std::fprintf(stderr, "paintball simulate: %s\n", error.c_str());
    return 1;
  }
  while (!interrupted() && sim.step()) {
  }
  const SimulationSummary summary = sim.summary();
  print(options, summary);
  int status = summary.result == "unfinished" ? 1 : 0;
  if (!options.record.empty()) {
    std::string path = options.record;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) path = pb::path_join(path, record_name(options, session.seed));
    if (std::string error; !WriteReplayFile(path, sim.recording(), error)) {
      std::fprintf(stderr, "paintball simulate: %s\n", error.c_str());
      status = 1;
    }
  }
  return saved_or_failed(status);
}

}  // namespace app
