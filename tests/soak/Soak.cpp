// pb_soak: plays many whole matches in a row in one process and world, free-for-all and war in
// turn (match i has seed i), and reports the process's memory along the way. Built with the
// address and undefined-behaviour sanitizers it shows leaks and memory errors; built plainly it
// shows whether memory stays flat after the first match.
//   pb_soak [--matches N] [--data-dir DIR] [--max-growth-mib M]
// Prints the peak and the current resident size after match 1, every 50th match and the last;
// exits 1 if a match does not finish, or if the peak grew more than M MiB after match 1.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/Simulation.h"
#include "app/Startup.h"
#include "match/GameManager.h"
#include "platform/core/Log.h"
#include "platform/services/Files.h"

namespace {

// A field of /proc/self/status in MiB ("VmHWM" peak resident size, "VmRSS" resident now).
double status_mib(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field + ":", 0) == 0) return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024.0;
  return 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  int matches = 200;
  std::string data_dir = "soak-data";
  double max_growth = -1.0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--matches") matches = std::atoi(argv[i + 1]);
    else if (flag == "--data-dir") data_dir = argv[i + 1];
    else if (flag == "--max-growth-mib") max_growth = std::strtod(argv[i + 1], nullptr);
    else {
      std::fprintf(stderr, "pb_soak: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (matches < 1) return 2;

  pb::TerminalLogSink terminal(pb::LogLevel::Error);
  pb::log::add_sink(&terminal);
  pb::set_persistent_data_path(data_dir);
  app::Session session;
  GameManager::Instance().InitializeGame();

  int status = 0;
  double first_peak = 0.0;
  for (int m = 1; m <= matches; ++m) {
    app::SimulateOptions options;
    options.mode = m % 2 ? "ffa" : "war";
    options.weapon = m % 4;
    app::Simulation sim(session.world, session.input, options, static_cast<std::uint64_t>(m));
    if (std::string error; !sim.start(error)) {
      std::fprintf(stderr, "pb_soak: match %d cannot start: %s\n", m, error.c_str());
      status = 1;
      break;
    }
    sim.run();
    const app::SimulationSummary s = sim.summary();
    if (s.result == "unfinished") {
      std::fprintf(stderr, "pb_soak: match %d (%s, seed %d) did not finish\n", m, s.mode.c_str(), m);
      status = 1;
    }
    const double peak = status_mib("VmHWM");
    if (m == 1) first_peak = peak;
    if (m == 1 || m % 50 == 0 || m == matches)
      std::printf("match %d (%s): %s, %d kills; peak RSS %.1f MiB, RSS now %.1f MiB\n", m, s.mode.c_str(),
                  s.result.c_str(), s.kills, peak, status_mib("VmRSS"));
    std::fflush(stdout);
  }
  const double growth = status_mib("VmHWM") - first_peak;
  std::printf("peak RSS grew %.1f MiB after match 1\n", growth);
  if (max_growth >= 0.0 && growth > max_growth) {
    std::fprintf(stderr, "pb_soak: memory grew %.1f MiB after the first match (limit %.1f)\n", growth, max_growth);
    status = 1;
  }
  pb::log::remove_sink(&terminal);
  return status;
}
