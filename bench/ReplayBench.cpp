// Replays of a whole war match (played to its four-minute clock): how big the file is, how long
// checking it takes, and how long a seek takes (a seek plays the match again from its start at
// full speed, so the last moment is the slowest to reach).
#include <benchmark/benchmark.h>

#include "MatchWorld.h"
#include "progress/ReplayFile.h"
#include "app/ReplayPlayer.h"

namespace {

const Replay& war_replay() {
  static const Replay replay = [] {
    bench::MatchWorld match("war", 7, /*record=*/true);
    match.sim->run();
    return match.sim->recording();
  }();
  return replay;
}

void replay_verify(benchmark::State& state) {
  const Replay& replay = war_replay();
  const std::string file = EncodeReplay(replay);
  int status = 0;
  for (auto _ : state) {
    Replay read;
    std::string error;
    if (!DecodeReplay(file, read, error)) state.SkipWithError(error.c_str());
    status = app::VerifyReplay(read).status;
  }
  if (status != 0) state.SkipWithError("the replay did not verify");
  state.counters["file_KiB"] = static_cast<double>(file.size()) / 1024.0;
  state.counters["frames"] = static_cast<double>(replay.frames.size());
  state.counters["match_s"] = static_cast<double>(replay.frames.size()) / 60.0;
}
BENCHMARK(replay_verify)->Unit(benchmark::kMillisecond)->Iterations(3);

// Seeks to a share of the match (per mille of its frames), from a fresh start as the viewer does.
void replay_seek(benchmark::State& state) {
  const Replay& replay = war_replay();
  const auto target = replay.frames.size() * static_cast<std::size_t>(state.range(0)) / 1000;
  for (auto _ : state) {
    app::ReplayPlayer player(replay);
    std::string error;
    if (!player.start(error)) state.SkipWithError(error.c_str());
    while (player.frame() < target && player.step()) {
    }
  }
}
BENCHMARK(replay_seek)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
