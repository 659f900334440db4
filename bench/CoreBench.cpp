// One frame of the engine with many live objects.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "platform/core/World.h"

namespace {

struct Spinner : pb::Behaviour {
  float angle = 0.0f;
  void start() override { start_routine(wait_long()); }
  void update() override { angle += time().delta_time(); }
  pb::Routine wait_long() { co_await pb::seconds(1e6f); }
};

// 1,000 active objects, each with one behaviour and one routine waiting on scaled time.
void BM_FrameWith1000Objects(benchmark::State& state) {
  pb::World world;
  for (int i = 0; i < 1000; ++i) world.create_object("spinner")->add<Spinner>();
  for (int i = 0; i < 120; ++i) world.step(1.0 / 60.0);  // warm: starts done, buffers grown

  const std::uint64_t before = bench::heap_allocations();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    world.step(1.0 / 60.0);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::heap_allocations() - before) / static_cast<double>(frames);
  state.counters["routines"] = static_cast<double>(world.routine_count());
}
BENCHMARK(BM_FrameWith1000Objects)->Unit(benchmark::kMicrosecond);

// Cloning and destroying a small prefab in a steady rhythm reuses freed storage.
void BM_CloneAndDestroy(benchmark::State& state) {
  pb::World world;
  const pb::Prefab prefab{"splash", [](pb::Object& root) { root.add<Spinner>(); }};
  for (int i = 0; i < 200; ++i) {
    world.destroy(world.instantiate(prefab));
    world.step(1.0 / 60.0);
  }
  const std::uint64_t before = bench::heap_allocations();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    world.destroy(world.instantiate(prefab));
    world.step(1.0 / 60.0);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::heap_allocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_CloneAndDestroy)->Unit(benchmark::kMicrosecond);

}  // namespace
