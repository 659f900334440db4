// Building the pools, handing objects out and back, and the configuration errors.
#include "combat/ObjectPooling.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "support/TestWorld.h"

namespace {

// Drives ObjectPooling through its whole cycle: pools are described, built on the first frame,
// handed out by tag and queued again, and badly configured lists are logged. Tests fill the list
// with make_pools, step one frame, then request objects and compare them with what poolDictionary
// holds. The two prefabs, the spawn point and the shooter are shared by the tests. The ball's odd
// position and rotation let a test tell a pose kept from the template from one taken from the
// spawn point.
class ObjectPoolingTest : public ::testing::Test {
 protected:
  test::TestWorld world;
  pb::Prefab ball{"ball", nullptr, {5, 6, 7}, glm::angleAxis(0.5f, glm::vec3(0, 1, 0)), "PB"};
  pb::Prefab doll{"doll", nullptr, {0, 0, 0}, glm::quat(1, 0, 0, 0), "raggdoll"};
  pb::Object* spawn_point = world.create_object("spawn");
  pb::Object* shooter = world.create_object("shooter");

  // The component is added first and its list filled afterwards, which works because building
  // waits for the first frame. Callers must step a frame before they ask for objects.
  ObjectPooling* make_pools(std::vector<ObjectPooling::Pool> pools) {
    auto* p = world.create_object("pools")->add<ObjectPooling>();
    p->pools = std::move(pools);
    return p;
  }
};

TEST_F(ObjectPoolingTest, BuildsAtTheFirstFrameInactiveClonesAtTheTemplatePose) {
  ObjectPooling* pools = make_pools({{"red", &ball, 3}, {"raggdoll", &doll, 1}});
  EXPECT_EQ(ObjectPooling::instance->get(), pools) << "registered at creation";
  EXPECT_TRUE(pools->poolDictionary.empty()) << "built when the scene begins, not at creation";

  world.frames(1);
  ASSERT_EQ(pools->poolDictionary.size(), 2u);
  const PoolQueue& red = pools->poolDictionary.at("red");
  ASSERT_EQ(red.size(), 3u);
  for (std::size_t i = 0; i < red.size(); ++i) {
    const pb::Object* clone = red[i].get();
    EXPECT_EQ(clone->name(), "ball(Clone)");
    EXPECT_FALSE(clone->active_self());
    EXPECT_EQ(clone->parent(), nullptr);
    EXPECT_EQ(clone->transform().position(), ball.position);
  }
  EXPECT_EQ(pools->poolDictionary.at("raggdoll").size(), 1u);
}

TEST_F(ObjectPoolingTest, HandsOutFirstInFirstOutAndClonesWhenAQueueIsEmpty) {
  ObjectPooling* pools = make_pools({{"red", &ball, 1}, {"blue", &ball, 0}});
  world.frames(1);
  // Counted after the build, so that only clones made by later requests raise the number.
  const std::size_t before = world.object_count();

  // One idle object: the first request gets it, the second a fresh clone kept out of the queue.
  pb::Object* idle = pools->poolDictionary.at("red")[0].get();
  pb::Object* a = pools->spawnObject("red", spawn_point->transform(), shooter);
  pb::Object* b = pools->spawnObject("red", spawn_point->transform(), shooter);
  EXPECT_EQ(a, idle);
  EXPECT_NE(b, a);
  EXPECT_TRUE(a->active_self() && b->active_self());
  // Two requests add one object: the first was served from the queue, the second had to be cloned.
  EXPECT_EQ(world.object_count(), before + 1);
  EXPECT_TRUE(pools->poolDictionary.at("red").empty());

  // Handed back in the reverse of the order they went out, b then a. A queue returns b first; a
  // stack would return a.
  pools->EnqueObject("red", b);
  pools->EnqueObject("red", a);
  EXPECT_EQ(pools->spawnObject("red", spawn_point->transform(), shooter), b);
  EXPECT_EQ(pools->spawnObject("red", spawn_point->transform(), shooter), a);

  // A pool of size 0 clones on every request and keeps what comes back for the next one.
  pb::Object* first = pools->spawnObject("blue", spawn_point->transform(), shooter);
  ASSERT_NE(first, nullptr);
  pb::Object* second = pools->spawnObject("blue", spawn_point->transform(), shooter);
  // The first object is still out, so the empty pool has to clone again instead of giving it
  // twice.
  EXPECT_NE(first, second);
  pools->EnqueObject("blue", first);
  EXPECT_EQ(pools->spawnObject("blue", spawn_point->transform(), shooter), first);
}

TEST_F(ObjectPoolingTest, PlacesWhatItHandsOut) {
  ObjectPooling* pools = make_pools({{"red", &ball, 1}, {"raggdoll", &doll, 1}, {"redSplash", &ball, 1}});
  // The offset is subtracted from the spawn point: (1, 2, 3) less (0, 1, 0) puts the ragdoll at
  // (1, 1, 3).
  pools->RagDollOffset = {0, 1, 0};
  world.frames(1);
  // The spawn point is turned about X while the ball's template is turned about Y, so a copied
  // rotation would show.
  spawn_point->transform().set_position_and_rotation({1, 2, 3}, glm::angleAxis(1.0f, glm::vec3(1, 0, 0)));

  pb::Object* shot = pools->spawnObject("red", spawn_point->transform(), shooter);
  EXPECT_EQ(shot->transform().position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(shot->transform().rotation(), ball.rotation) << "rotation left as it was";
  EXPECT_EQ(pools->owner1.get(), shooter);

  pb::Object* ragdoll = pools->spawnObjectDoll("raggdoll", spawn_point->transform());
  EXPECT_EQ(ragdoll->transform().position(), glm::vec3(1, 1, 3)) << "one unit below";

  const glm::quat rot = glm::angleAxis(0.3f, glm::vec3(0, 0, 1));
  pb::Object* splash = pools->spawnObjectsplashScreen("redSplash", {4, 5, 6}, rot);
  EXPECT_EQ(splash->transform().position(), glm::vec3(4, 5, 6));
  // The dot product of two unit quaternions is 1 when they are the same rotation with the same
  // sign, which allows for rounding.
  EXPECT_NEAR(glm::dot(splash->transform().rotation(), rot), 1.0f, 1e-6f);

  // The ragdoll hand-back ignores the tag it is given and deactivates the object.
  pools->EnqueRaggdoll("red", ragdoll);
  EXPECT_FALSE(ragdoll->active_self());
  EXPECT_TRUE(pools->poolDictionary.at("raggdoll").contains(ragdoll));
  EXPECT_FALSE(pools->poolDictionary.at("red").contains(ragdoll));
}

TEST_F(ObjectPoolingTest, UnknownTagsGiveNothingButTheOwnerIsStillRecorded) {
  ObjectPooling* pools = make_pools({{"red", &ball, 1}});
  world.frames(1);
  EXPECT_EQ(pools->spawnObject("purple", spawn_point->transform(), shooter), nullptr);
  EXPECT_EQ(pools->owner1.get(), shooter);
  EXPECT_EQ(pools->spawnObjectDoll("raggdoll", spawn_point->transform()), nullptr);
  EXPECT_EQ(pools->spawnObjectsplashScreen("purpleSplash", {}, {}), nullptr);

  pb::Object* stray = world.create_object("stray");
  pools->EnqueObject("purple", stray);
  pools->EnqueRaggdoll("raggdoll", stray);  // no ragdoll pool: left alone
  EXPECT_TRUE(stray->active_self());
  // Looking through all the queues catches a hand-back that made a new "purple" entry as well as
  // one that slipped into "red".
  for (const auto& [tag, queue] : pools->poolDictionary) EXPECT_FALSE(queue.contains(stray)) << tag;
}

TEST_F(ObjectPoolingTest, ARepeatedTagStopsTheBuildingThere) {
  pb::LogCapture log;
  // Pools are built in list order. Red gets 2 and blue 1, then the second red stops the loop, so
  // green is not built though its own entry is sound, and the dictionary ends with two tags.
  ObjectPooling* pools = make_pools({{"red", &ball, 2}, {"blue", &ball, 1}, {"red", &ball, 5}, {"green", &ball, 1}});
  world.frames(1);
  EXPECT_EQ(pools->poolDictionary.size(), 2u);
  EXPECT_EQ(pools->poolDictionary.at("red").size(), 2u) << "the first red pool stands";
  EXPECT_FALSE(pools->poolDictionary.contains("green"));
  EXPECT_TRUE(log.contains("pools[2] ('red') repeats a tag"));
}

TEST_F(ObjectPoolingTest, ATagRepeatedAfterAnUnbuiltPoolIsStillARepeat) {
  pb::LogCapture log;
  // The first entry has no template and leaves nothing in the dictionary, yet its tag still counts
  // as taken. A repeat check that looked only at the dictionary would let the second red through.
  ObjectPooling* pools = make_pools({{"red", nullptr, 0}, {"red", &ball, 0}});
  world.frames(1);
  EXPECT_TRUE(log.contains("pools[1] ('red') repeats a tag"));
  EXPECT_FALSE(pools->poolDictionary.contains("red"));
  EXPECT_EQ(pools->spawnObject("red", spawn_point->transform(), shooter), nullptr);
}

TEST_F(ObjectPoolingTest, AMissingTemplateOrANegativeSizeIsLoggedAndPlayGoesOn) {
  pb::LogCapture log;
  // Unlike a repeated tag, these two errors do not stop the loop. Red is skipped, blue's -3 gives
  // an empty queue that clones on request, and green is built as usual.
  ObjectPooling* pools = make_pools({{"red", nullptr, 2}, {"blue", &ball, -3}, {"green", &ball, 1}});
  world.frames(1);
  EXPECT_TRUE(log.contains("ObjectPooling 'pools': pools[0] ('red') has no template"));
  EXPECT_TRUE(log.contains("ObjectPooling 'pools': pools[1] ('blue') has a negative size"));
  // Without a template there is no queue and nothing to clone, so the caller gets null.
  EXPECT_EQ(pools->spawnObject("red", spawn_point->transform(), shooter), nullptr);
  EXPECT_TRUE(pools->poolDictionary.at("blue").empty());
  EXPECT_NE(pools->spawnObject("blue", spawn_point->transform(), shooter), nullptr);
  EXPECT_EQ(pools->poolDictionary.at("green").size(), 1u);
}

}  // namespace
