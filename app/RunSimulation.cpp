// `paintball simulate`: one whole match with no window and no mixer, the summary on stdout.
#include <cstdio>
#include <string>

#include "app/Simulation.h"
#include "app/Startup.h"
#include "app/Sweep.h"
#include "match/GameManager.h"

namespace app {

int RunSimulation(Session& session, const SimulateOptions& options) {
  if (options.sweep) return RunSweep(options);
  GameManager::Instance().InitializeGame();
  Simulation sim(session.world, session.input, options, session.seed);
  if (std::string error; !sim.start(error)) {
    std::fprintf(stderr, "paintball simulate: %s\n", error.c_str());
    return 1;
  }
  while (!interrupted() && sim.step()) {
  }
  const SimulationSummary summary = sim.summary();
  const std::string out = options.json ? Simulation::to_json(summary) : Simulation::to_text(summary);
  std::fputs(out.c_str(), stdout);
  return summary.result == "unfinished" ? 1 : 0;
}

}  // namespace app
