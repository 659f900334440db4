// One physics step of a busy match: 7 kinematic combatant capsules walking, an arena of 40 static
// boxes, and 300 paintballs in flight with continuous collision detection. A ball that touches
// something is launched again from a random point, as a pool would hand out a fresh one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "AllocationCounter.h"
#include "BulletAllocationCounter.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace {

struct Relaunch : pb::Behaviour {
  std::uint64_t* contacts = nullptr;
  pb::Rigidbody* rb = nullptr;
  void awake() override { rb = object().get<pb::Rigidbody>(); }
  void launch() {
    pb::Random& r = random();
    const auto unit = [&] { return static_cast<float>(r.range(0, 2001) - 1000) / 1000.0f; };
    transform().set_position({unit() * 18.0f, 1.0f + std::abs(unit()) * 2.0f, unit() * 18.0f});
    glm::vec3 dir(unit(), 0.1f * unit(), unit());
    if (dir.x == 0.0f && dir.z == 0.0f) dir.x = 1.0f;
    rb->set_velocity(glm::normalize(dir) * (10.0f + 10.0f * std::abs(unit())));
  }
  void on_contact(const pb::Contact&) override {
    ++*contacts;
    launch();
  }
};

void BM_PhysicsStepBusyArena(benchmark::State& state) {
  pb::World world(3);
  pb::PhysicsWorld physics(world);
  auto box = [&](glm::vec3 at, glm::vec3 size) {
    pb::Object* o = world.create_object("walls");
    o->set_tag("walls");
    o->transform().set_position(at);
    o->add<pb::BoxCollider>(size);
  };
  box({0, -0.5f, 0}, {40, 1, 40});  // floor
  box({0, 2, 20}, {40, 4, 0.1f});   // outer walls, 0.1 thick
  box({0, 2, -20}, {40, 4, 0.1f});
  box({20, 2, 0}, {0.1f, 4, 40});
  box({-20, 2, 0}, {0.1f, 4, 40});
  for (int i = 0; i < 35; ++i) {  // cover
    const float x = static_cast<float>(i % 7) * 5.0f - 15.0f;
    const float z = static_cast<float>(i / 7) * 7.0f - 14.0f;
    box({x + 1.3f, 1, z + 2.1f}, {1.5f, 2, i % 2 ? 0.1f : 1.5f});
  }

  std::vector<pb::Object*> bots;
  for (int i = 0; i < 7; ++i) {
    pb::Object* bot = world.create_object("bot");
    bot->set_tag("enemy");
    bot->set_layer(9);
    bot->add<pb::Rigidbody>()->set_kinematic(true);
    bot->add<pb::CapsuleCollider>(0.4f, 1.8f, glm::vec3(0, 0.9f, 0));
    bots.push_back(bot);
  }

  std::uint64_t contacts = 0;
  for (int i = 0; i < 300; ++i) {
    pb::Object* ball = world.create_object("ball");
    ball->set_tag("PB");
    auto* rb = ball->add<pb::Rigidbody>(0.05f);
    rb->set_continuous(true);
    ball->add<pb::SphereCollider>(0.1f);
    auto* r = ball->add<Relaunch>();
    r->contacts = &contacts;
    r->launch();
  }

  const float dt = 1.0f / 60.0f;
  float clock = 0.0f;
  auto walk = [&] {
    clock += dt;
    for (std::size_t i = 0; i < bots.size(); ++i) {
      const float a = clock * 0.5f + static_cast<float>(i);
      bots[i]->transform().set_position({std::cos(a) * 10.0f, 0, std::sin(a) * 10.0f});
    }
  };
  for (int i = 0; i < 300; ++i) {  // warm: pairs, manifolds and buffers grown
    walk();
    physics.fixed_step(dt);
  }

  contacts = 0;
  const std::uint64_t heap_before = bench::heap_allocations();
  const std::uint64_t bullet_before = bench::bullet_allocations();
  std::uint64_t steps = 0;
  for (auto _ : state) {
    walk();
    physics.fixed_step(dt);
    ++steps;
  }
  const auto per_step = [&](std::uint64_t n) {
    return static_cast<double>(n) / static_cast<double>(steps);
  };
  state.counters["contacts_per_step"] = per_step(contacts);
  state.counters["allocs_per_step"] = per_step(bench::heap_allocations() - heap_before);
  state.counters["bullet_allocs_per_step"] = per_step(bench::bullet_allocations() - bullet_before);
  state.counters["bodies"] = static_cast<double>(physics.live_body_count());
}
BENCHMARK(BM_PhysicsStepBusyArena)->Unit(benchmark::kMicrosecond);

// One step with 8,000 static boxes, stacked on one spot (argument 1) or laid out on a grid
// (argument 0), and a few moving bodies. Stacked static boxes overlap one another; as they never
// pair, both layouts cost about the same.
void BM_PhysicsStepManyStaticBoxes(benchmark::State& state) {
  const bool stacked = state.range(0) != 0;
  pb::World world(3);
  pb::PhysicsWorld physics(world);
  for (int i = 0; i < 8000; ++i) {
    pb::Object* o = world.create_object("walls");
    const float x = stacked ? 0.0f : static_cast<float>(i % 90) * 3.0f;
    const float z = stacked ? 0.0f : static_cast<float>(i / 90) * 3.0f;
    o->transform().set_position({x, stacked ? 0.001f * static_cast<float>(i) : 0.0f, z});
    o->add<pb::BoxCollider>(glm::vec3(2, 2, 2));
  }
  for (int i = 0; i < 7; ++i) {
    pb::Object* bot = world.create_object("bot");
    bot->transform().set_position({static_cast<float>(i) * 3.0f, 5, 0});
    bot->add<pb::Rigidbody>()->set_kinematic(true);
    bot->add<pb::CapsuleCollider>(0.4f, 1.8f);
  }
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 10; ++i) physics.fixed_step(dt);  // the broadphase settles
  for (auto _ : state) physics.fixed_step(dt);
  state.counters["pairs"] = static_cast<double>(physics.broadphase_pair_count());
}
BENCHMARK(BM_PhysicsStepManyStaticBoxes)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
