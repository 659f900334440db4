// Handing a paintball out of its pool and back, as a shot and its impact do.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "BulletAllocationCounter.h"
#include "combat/ObjectPooling.h"
#include "combat/PBbehaviour.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace {

// state.range(0): 1 for a real paintball (rigid body, sphere, PBbehaviour), 0 for a bare object.
void BM_PoolHandOutAndBack(benchmark::State& state) {
  const bool paintball = state.range(0) != 0;
  pb::World world(5);
  pb::PhysicsWorld physics(world);
  for (int i = 0; i < 40; ++i) {  // something in the broadphase besides the balls
    pb::Object* wall = world.create_object("walls");
    wall->transform().set_position({static_cast<float>(i) * 3.0f - 60.0f, 1, 10});
    wall->add<pb::BoxCollider>(glm::vec3(2, 2, 0.1f));
  }
  const pb::Prefab ball{"redBall",
                        [paintball](pb::Object& root) {
                          if (!paintball) return;
                          root.add<pb::Rigidbody>(0.05f)->set_continuous(true);
                          root.add<pb::SphereCollider>(0.1f);
                          root.add<PBbehaviour>()->ptag = "red";
                        },
                        {0, -50, 0}, glm::quat(1, 0, 0, 0), "PB"};
  auto* pools = world.create_object("pools")->add<ObjectPooling>();
  pools->pools = {{"red", &ball, 64}};
  pb::Object* shooter = world.create_object("shooter");
  pb::Object* muzzle = world.create_object("muzzle", &shooter->transform());
  muzzle->transform().set_position({0, 1.5f, 0.5f});
  world.step(1.0 / 60.0);  // builds the pools

  auto cycle = [&] {
    pb::Object* b = pools->spawnObject("red", muzzle->transform(), shooter);
    pools->EnqueObject("red", b);
    b->set_active(false);
    benchmark::DoNotOptimize(b);
  };
  for (int i = 0; i < 1000; ++i) {  // warm, with physics steps as in play between shots
    cycle();
    physics.fixed_step(1.0f / 60.0f);
  }

  const std::uint64_t heap_before = bench::heap_allocations();
  const std::uint64_t bullet_before = bench::bullet_allocations();
  std::uint64_t ops = 0;
  for (auto _ : state) {
    cycle();
    ++ops;
  }
  const auto per_op = [&](std::uint64_t n) {
    return static_cast<double>(n) / static_cast<double>(ops);
  };
  state.counters["allocs_per_op"] = per_op(bench::heap_allocations() - heap_before);
  state.counters["bullet_allocs_per_op"] = per_op(bench::bullet_allocations() - bullet_before);
}
BENCHMARK(BM_PoolHandOutAndBack)->Arg(1)->Arg(0)->ArgName("paintball");

}  // namespace
