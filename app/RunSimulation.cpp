// `paintball simulate`: whole matches with no window and no mixer, the summaries on stdout. One
// match plays in the session's world; --matches plays many through the batch runner, one world
// each on --jobs worker threads, with the same summaries as the matches played one by one.
#include <cstdio>
#include <string>

#include "app/Batch.h"
#include "app/Simulation.h"
#include "app/Startup.h"
#include "app/Sweep.h"
#include "match/GameManager.h"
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

int run_batch(Session& session, const SimulateOptions& options) {
  const auto plan_of = [&](std::size_t i) {
    MatchPlan plan;
    plan.options = options;
    plan.seed = session.seed + i;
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
  if (std::string error; !sim.start(error)) {
    std::fprintf(stderr, "paintball simulate: %s\n", error.c_str());
    return 1;
  }
  while (!interrupted() && sim.step()) {
  }
  const SimulationSummary summary = sim.summary();
  print(options, summary);
  return saved_or_failed(summary.result == "unfinished" ? 1 : 0);
}

}  // namespace app
