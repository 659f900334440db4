// Navigation: building the mesh of a full-size arena at scene load, and one crowd update of a
// match's seven bots.
#include <DetourAlloc.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationSystem.h"

namespace {

// Detour allocates with malloc through its own hook, which the operator new count does not see.
std::atomic<std::uint64_t> g_detour_allocations{0};
void* counting_alloc(std::size_t bytes, dtAllocHint) {
  g_detour_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(bytes);
}
void counting_free(void* p) { std::free(p); }
const bool g_installed = [] {
  dtAllocSetCustom(counting_alloc, counting_free);
  return true;
}();

// A 60 x 60 floor, outer walls 2 high, and 40 cover boxes of mixed sizes on an 8 x 5 grid,
// every third one turned.
pb::NavGeometry full_arena() {
  pb::NavGeometry g;
  g.add_floor(glm::vec3(0.0f), glm::vec2(60.0f));
  g.add_box({0, 1, 30}, {30, 1, 0.25f});
  g.add_box({0, 1, -30}, {30, 1, 0.25f});
  g.add_box({30, 1, 0}, {0.25f, 1, 30});
  g.add_box({-30, 1, 0}, {0.25f, 1, 30});
  for (int row = 0; row < 5; ++row) {
    for (int col = 0; col < 8; ++col) {
      const int i = row * 8 + col;
      const glm::vec3 centre(-24.5f + 7.0f * static_cast<float>(col), 0.75f,
                             -22.0f + 11.0f * static_cast<float>(row));
      const glm::vec3 half(0.5f + 0.25f * static_cast<float>(i % 4), 0.75f,
                           0.5f + 0.25f * static_cast<float>((i / 4) % 3));
      const glm::quat turn = glm::angleAxis(i % 3 == 0 ? 0.5f : 0.0f, glm::vec3(0, 1, 0));
      g.add_box(centre, half, turn);
    }
  }
  return g;
}

void BM_BuildArenaNavMesh(benchmark::State& state) {
  const pb::NavGeometry geometry = full_arena();
  int polygons = 0;
  for (auto _ : state) {
    pb::NavMesh mesh = pb::NavMesh::build(geometry);
    polygons = mesh.polygon_count();
    benchmark::DoNotOptimize(mesh);
  }
  state.counters["polygons"] = polygons;
}
BENCHMARK(BM_BuildArenaNavMesh)->Unit(benchmark::kMillisecond);

// Seven bots criss-crossing the arena; each takes the next of a fixed list of destinations when
// it arrives. Measures NavigationSystem::frame_update alone.
void BM_CrowdUpdate7Agents(benchmark::State& state) {
  (void)g_installed;
  pb::World world;
  pb::NavigationSystem nav(world,
                           std::make_shared<const pb::NavMesh>(pb::NavMesh::build(full_arena())));
  const std::vector<glm::vec3> spots = {{-27, 0, -27}, {27, 0, 27}, {-27, 0, 27}, {27, 0, -27},
                                        {0, 0, -27},   {0, 0, 27},  {-27, 0, 0},  {27, 0, 0},
                                        {-10, 0, 5},   {10, 0, -5}, {5, 0, 16},   {-5, 0, -16}};
  std::vector<pb::NavMeshAgent*> bots;
  std::vector<std::size_t> next;
  for (std::size_t i = 0; i < 7; ++i) {
    pb::Object* o = world.create_object("bot");
    o->transform().set_position(spots[i]);
    bots.push_back(o->add<pb::NavMeshAgent>());
    next.push_back(i + 5);
  }
  const auto retarget = [&] {
    for (std::size_t i = 0; i < bots.size(); ++i)
      if (!bots[i]->has_destination() || bots[i]->has_arrived())
        bots[i]->set_destination(spots[next[i]++ % spots.size()]);
  };
  constexpr float kDt = 1.0f / 60.0f;
  for (int i = 0; i < 120; ++i) {  // warm: paths planned, bots under way
    retarget();
    nav.frame_update(kDt);
  }

  const std::uint64_t heap_before = bench::heap_allocations();
  const std::uint64_t detour_before = g_detour_allocations.load();
  std::uint64_t updates = 0;
  for (auto _ : state) {
    retarget();
    nav.frame_update(kDt);
    ++updates;
  }
  const auto per_update = [&](std::uint64_t n) {
    return static_cast<double>(n) / static_cast<double>(updates);
  };
  state.counters["allocs_per_update"] = per_update(bench::heap_allocations() - heap_before);
  state.counters["detour_allocs_per_update"] =
      per_update(g_detour_allocations.load() - detour_before);
}
BENCHMARK(BM_CrowdUpdate7Agents)->Unit(benchmark::kMicrosecond);

}  // namespace
