// Whole matches played by the simulator: how much faster than real time, how long a match takes to
// set up, whether a running match still touches the heap (the physics library's own allocations
// included), and the process's peak resident memory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <memory>

#include "AllocationCounter.h"
#include "BulletAllocationCounter.h"
#include "MatchWorld.h"

namespace {

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double peak_rss_mib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // Linux reports KiB
}

using bench::MatchWorld;

// Plays seeds 1, 2, 3, ... one whole match per iteration. Set-up (systems, scenes, arena, match
// start) is timed apart from play; simulated seconds per CPU second counts play only.
void simulate(benchmark::State& state, const char* mode) {
  double simulated = 0.0;
  double cpu = 0.0;
  double setup_ms = 0.0;
  std::uint64_t seed = 1;
  std::int64_t matches = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto setup_start = std::chrono::steady_clock::now();
    MatchWorld m(mode, seed++);
    setup_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - setup_start).count();
    state.ResumeTiming();
    const double before = cpu_seconds();
    m.sim->run();
    cpu += cpu_seconds() - before;
    simulated += m.sim->summary().elapsed_seconds;
    ++matches;
  }
  state.counters["simulated_s_per_cpu_s"] = simulated / cpu;
  state.counters["setup_ms"] = setup_ms / static_cast<double>(matches ? matches : 1);
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}

void BM_SimulateFreeForAll(benchmark::State& state) { simulate(state, "ffa"); }
void BM_SimulateWar(benchmark::State& state) { simulate(state, "war"); }
BENCHMARK(BM_SimulateFreeForAll)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_SimulateWar)->Unit(benchmark::kMillisecond)->Iterations(3);

// From nothing to the first frame of a match, as `paintball simulate` does it after the command
// line: the world and its systems, the scenes, the session, the match scene (arena, navigation
// mesh from its cache), the first step.
void BM_SimulateStartUp(benchmark::State& state) {
  for (auto _ : state) {
    auto m = std::make_unique<MatchWorld>("war", 1);
    m->sim->step();
    state.PauseTiming();  // the match is torn down untimed
    m.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SimulateStartUp)->Unit(benchmark::kMillisecond)->Iterations(20);

// One frame of a match 15 s in, past its start countdown (bots fighting, balls flying, splashes
// coming and going), with the heap allocations it makes: the engine's and the physics library's.
// The frame that ends a match also saves the result (file names, JSON, the digest): its
// allocations are counted apart, per match ended. A match that ends is followed by the next
// seed's, set up and warmed up untimed.
void match_frame(benchmark::State& state, const char* mode, std::uint64_t seed) {
  constexpr int kWarmUpFrames = 600 + 300;  // 15 s
  const auto fresh = [&] {
    auto m = std::make_unique<MatchWorld>(mode, seed++);
    for (int i = 0; i < kWarmUpFrames; ++i) m->sim->step();
    return m;
  };
  auto m = fresh();
  std::uint64_t heap = 0, bullet = 0, frames = 0, ending_heap = 0, endings = 0;
  for (auto _ : state) {
    const std::uint64_t heap_before = bench::heap_allocations();
    const std::uint64_t bullet_before = bench::bullet_allocations();
    const bool more = m->sim->step();
    const std::uint64_t made = bench::heap_allocations() - heap_before;
    bullet += bench::bullet_allocations() - bullet_before;
    if (more) {
      heap += made;
      ++frames;
    } else {
      ending_heap += made;
      ++endings;
      state.PauseTiming();
      m = fresh();
      state.ResumeTiming();
    }
  }
  const double n = static_cast<double>(frames ? frames : 1);
  state.counters["allocs_per_frame"] = static_cast<double>(heap) / n;
  state.counters["bullet_allocs_per_frame"] = static_cast<double>(bullet) / static_cast<double>(frames + endings);
  state.counters["allocs_per_match_end"] = endings ? static_cast<double>(ending_heap) / static_cast<double>(endings) : 0.0;
}
void BM_MatchFrameWar(benchmark::State& state) { match_frame(state, "war", 3); }
void BM_MatchFrameFreeForAll(benchmark::State& state) { match_frame(state, "ffa", 1); }
BENCHMARK(BM_MatchFrameWar)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_MatchFrameFreeForAll)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
