// Whole matches played by the simulator: how much faster than real time, and whether a running
// match still touches the heap.
#include <benchmark/benchmark.h>

#include <ctime>

#include "AllocationCounter.h"
#include "MatchWorld.h"

namespace {

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

using bench::MatchWorld;

void simulate(benchmark::State& state, const char* mode) {
  double simulated = 0.0;
  double cpu = 0.0;
  std::uint64_t seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    MatchWorld m(mode, seed++);
    state.ResumeTiming();
    const double before = cpu_seconds();
    m.sim->run();
    cpu += cpu_seconds() - before;
    simulated += m.sim->summary().elapsed_seconds;
  }
  state.counters["simulated_s_per_cpu_s"] = simulated / cpu;
}

void BM_SimulateFreeForAll(benchmark::State& state) { simulate(state, "ffa"); }
void BM_SimulateWar(benchmark::State& state) { simulate(state, "war"); }
BENCHMARK(BM_SimulateFreeForAll)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SimulateWar)->Unit(benchmark::kMillisecond)->Iterations(3);

// One frame of a war match that has run 10 s (bots fighting, balls flying, splashes coming and
// going), with the heap allocations it makes.
void BM_MatchFrame(benchmark::State& state) {
  MatchWorld m("war", 3);
  for (int i = 0; i < 600 + 300; ++i) m.sim->step();  // the countdown, then 10 s of play
  const std::uint64_t before = bench::heap_allocations();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    if (!m.sim->step()) break;
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::heap_allocations() - before) / static_cast<double>(frames ? frames : 1);
}
BENCHMARK(BM_MatchFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
