// The world's object and behaviour lists close up the holes that destroyed objects leave. A slip
// in the renumbering would drop or double a frame step, or give one behaviour another's steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestWorld.h"

namespace {

// Each kind has a different set of frame steps, so a pass bit carried to the wrong slot shows.
struct Steps {
  int updates = 0;
  int late_updates = 0;
};

struct UpdateOnly : pb::Behaviour {
  explicit UpdateOnly(Steps& s) : steps(s) {}
  void update() override { ++steps.updates; }
  Steps& steps;
};

struct LateOnly : pb::Behaviour {
  explicit LateOnly(Steps& s) : steps(s) {}
  void late_update() override { ++steps.late_updates; }
  Steps& steps;
};

struct Both : pb::Behaviour {
  explicit Both(Steps& s) : steps(s) {}
  void update() override { ++steps.updates; }
  void late_update() override { ++steps.late_updates; }
  Steps& steps;
};

TEST(CompactionTest, SurvivorsKeepExactlyTheirOwnStepsAndNamesAfterTheListsCloseUp) {
  constexpr int kCount = 300;
  std::vector<Steps> steps(kCount);
  test::TestWorld world;
  std::vector<pb::Object*> objects;
  for (int i = 0; i < kCount; ++i) {
    pb::Object* o = world.create_object("o" + std::to_string(i));
    switch (i % 3) {
      case 0: o->add<UpdateOnly>(steps[i]); break;
      case 1: o->add<LateOnly>(steps[i]); break;
      default: o->add<Both>(steps[i]); break;
    }
    objects.push_back(o);
  }
  world.frames(1);

  // Destroy in waves, some below the threshold for closing up and some above it, and switch
  // some survivors off and on again across the renumbering.
  std::vector<bool> alive(kCount, true);
  const auto destroy_every = [&](int stride, int offset) {
    for (int i = offset; i < kCount; i += stride)
      if (alive[i]) {
        world.destroy(objects[i]);
        alive[i] = false;
      }
    world.frames(1);
  };
  destroy_every(17, 0);
  destroy_every(5, 2);
  objects[3]->set_active(false);
  destroy_every(3, 1);
  destroy_every(7, 6);
  objects[3]->set_active(true);
  ASSERT_TRUE(alive[3]);

  for (auto& s : steps) s = {};
  world.frames(10);

  std::size_t live = 0;
  for (int i = 0; i < kCount; ++i) {
    const bool updates = i % 3 != 1;
    const bool lates = i % 3 != 0;
    const int expect_updates = alive[i] && updates ? 10 : 0;
    const int expect_lates = alive[i] && lates ? 10 : 0;
    EXPECT_EQ(steps[i].updates, expect_updates) << "object " << i;
    EXPECT_EQ(steps[i].late_updates, expect_lates) << "object " << i;
    if (alive[i]) {
      ++live;
      EXPECT_EQ(world.find("o" + std::to_string(i)), objects[i]) << "object " << i;
    }
  }
  std::size_t listed = 0;
  for (pb::Object* o : world.objects()) listed += o != nullptr;
  EXPECT_EQ(listed, live);
  EXPECT_LT(world.objects().size(), static_cast<std::size_t>(kCount)) << "the list never closed up";
}

}  // namespace
