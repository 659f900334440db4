// The engine's own guarantees that the game builds on: handles, the small allocator, stored
// calls and transforms.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/InplaceFunction.h"
#include "platform/core/Object.h"
#include "platform/core/SmallAlloc.h"
#include "support/TestWorld.h"

namespace {

// Each case builds its own world with a ball under a parent, acts on one of them, runs a frame and
// then checks two handles, one to the object and one to its component. The value returned by act
// is the expected state of both.
TEST(EngineInvariantsTest, AHandleReadsEmptyExactlyWhenItsObjectIsGone) {
  struct Case {
    const char* what;
    // Does something to the object (or its parent) and returns whether the handle must still read
    // as the object.
    std::function<bool(test::TestWorld&, pb::Object& parent, pb::Object& child)> act;
  };
  const Case cases[] = {
      {"destroyed", [](auto& w, auto&, auto& child) { w.destroy(&child); return false; }},
      {"parent destroyed", [](auto& w, auto& parent, auto&) { w.destroy(&parent); return false; }},
      {"slot reused by a newer object",
       [](auto& w, auto&, auto& child) {
         // The frame between the destroy and the new objects lets the slot become free. A handle
         // that remembered only the slot would then read as one of the newcomers.
         w.destroy(&child);
         w.frames(1);
         for (int i = 0; i < 8; ++i) w.create_object("newcomer");  // takes the freed slots
         return false;
       }},
      {"pooled: inactive", [](auto&, auto&, auto& child) { child.set_active(false); return true; }},
      {"parent inactive", [](auto&, auto& parent, auto&) { parent.set_active(false); return true; }},
      {"reparented", [](auto&, auto&, auto& child) { child.transform().set_parent(nullptr); return true; }},
      {"destroyed after a delay not yet over",
       [](auto& w, auto&, auto& child) { w.destroy(&child, 5.0f); return true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestWorld world;
    pb::Object* parent = world.create_object("parent");
    pb::Object* child = world.create_object("ball", &parent->transform());
    auto* part = child->add<pb::Behaviour>();
    const pb::Handle<pb::Object> handle(child);
    const pb::Handle<pb::Behaviour> component(part);
    const bool alive = c.act(world, *parent, *child);
    // An immediate destroy is complete after this frame, while the one delayed by 5 s is still
    // pending, so its handle must stay valid.
    world.frames(1);
    EXPECT_EQ(static_cast<bool>(handle), alive);
    EXPECT_EQ(static_cast<bool>(component), alive);
    // The raw child pointer dangles once the object is gone, so it is compared only while the
    // object is alive.
    if (alive) {
      EXPECT_EQ(handle.get(), child);
    }
  }
}

TEST(EngineInvariantsTest, SmallBlocksAreReusedAndLargeOnesGoToTheHeap) {
  void* a = pb::small_alloc(40);
  // Taken while the first block is held, so the counts below do not depend on whether that block
  // was fresh or reused.
  const pb::SmallAllocStats before = pb::small_alloc_stats();
  pb::small_free(a, 40);
  // Sizes from 33 to 48 round up to 48 in steps of 16, so a block freed as 40 bytes can serve a
  // request for 48.
  void* b = pb::small_alloc(48);  // the same 16-byte size class
  EXPECT_EQ(b, a);
  EXPECT_EQ(pb::small_alloc_stats().reused_blocks, before.reused_blocks + 1);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % alignof(std::max_align_t), 0u);
  pb::small_free(b, 48);

  void* big = pb::small_alloc(100000);
  EXPECT_EQ(pb::small_alloc_stats().fresh_blocks, before.fresh_blocks + 1);
  static_cast<char*>(big)[99999] = 1;  // the whole block is there (the sanitizers check)
  pb::small_free(big, 100000);
  void* big_again = pb::small_alloc(100000);
  // Still one more than at the start, and that one is the 48-byte block: the second large request
  // took nothing from a free list.
  EXPECT_EQ(pb::small_alloc_stats().reused_blocks, before.reused_blocks + 1) << "large blocks are not kept";
  pb::small_free(big_again, 100000);
}

TEST(EngineInvariantsTest, AStoredCallOwnsItsStateThroughMovesAndDestroysItOnce) {
  auto state = std::make_shared<int>(5);
  // A weak pointer sees the number of owners without being one, so it can tell a move from a copy
  // and show when the state dies.
  std::weak_ptr<int> watch = state;
  // The state is moved into the lambda, which leaves the stored call as its sole owner.
  pb::InplaceFunction<int(int)> f = [s = std::move(state)](int x) { return *s + x; };
  EXPECT_EQ(f(1), 6);

  pb::InplaceFunction<int(int)> g = std::move(f);
  EXPECT_FALSE(f);
  EXPECT_EQ(g(2), 7);
  // A copy left behind in f would make this 2.
  EXPECT_EQ(watch.use_count(), 1) << "moved, not copied";

  pb::InplaceFunction<int(int)> h = [](int x) { return x; };
  h = std::move(g);  // the old callable of h is destroyed, g's moves in
  // 5 + 3 = 8 shows that the moved call runs; the callable h held before would have given 3.
  EXPECT_EQ(h(3), 8);
  EXPECT_EQ(watch.use_count(), 1);
  h.reset();
  EXPECT_TRUE(watch.expired()) << "destroyed with the call";
  EXPECT_FALSE(h);
}

TEST(EngineInvariantsTest, TransformsComposeThroughParentsAndInvert) {
  test::TestWorld world;
  pb::Object* base = world.create_object("base");
  base->transform().set_position({10, 0, 5});
  base->transform().set_rotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  base->transform().set_local_scale({2, 2, 2});
  pb::Object* arm = world.create_object("arm", &base->transform());
  // Doubled to (0, 2, 2), turned to (2, 2, 0) and moved by the base's (10, 0, 5), this lands at
  // (12, 2, 5).
  arm->transform().set_local_position({0, 1, 1});
  pb::Object* hand = world.create_object("hand", &arm->transform());
  hand->transform().set_local_position({1, 0, 0});

  // +Z turned 90 degrees about +Y points along +X; the base's scale doubles the offsets.
  EXPECT_NEAR(glm::distance(arm->transform().position(), glm::vec3(12, 2, 5)), 0.0f, 1e-4f);
  // The hand's (1, 0, 0) doubles to (2, 0, 0) and turns to (0, 0, -2), which is added to the arm's
  // (12, 2, 5).
  EXPECT_NEAR(glm::distance(hand->transform().position(), glm::vec3(12, 2, 3)), 0.0f, 1e-4f);
  for (const glm::vec3 p : {glm::vec3(0), glm::vec3(1, -2, 3), glm::vec3(-40, 7, 0.5f)}) {
    const glm::vec3 round_trip = hand->transform().inverse_transform_point(hand->transform().transform_point(p));
    EXPECT_NEAR(glm::distance(round_trip, p), 0.0f, 1e-4f);
  }
  // The world position has to be turned back into a local one through the rotation and scale of
  // the base and the offset of the arm.
  hand->transform().set_position({0, 0, 0});
  EXPECT_NEAR(glm::length(hand->transform().position()), 0.0f, 1e-4f) << "world position set through parents";
  // With true the world position is kept. The hand's local position under the arm is not zero, so
  // keeping that instead would move it.
  hand->transform().set_parent(nullptr, true);
  EXPECT_NEAR(glm::length(hand->transform().position()), 0.0f, 1e-4f) << "kept on leaving the parent";
}

}  // namespace
