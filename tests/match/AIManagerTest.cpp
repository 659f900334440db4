/*
 * Checks that the roster hands out roaming targets evenly, with or without an asker, and that its
 * instance accessor follows the loaded scene.
 */
#include <gtest/gtest.h>

#include <map>

#include "match/AIManager.h"
#include "support/TestWorld.h"

namespace {

TEST(AIManagerTest, RoamingTargetsComeUniformlyWhateverTheAsker) {
  test::TestWorld world;
  AIManager* roster = nullptr;
  {
    pb::World::BuildScope scope(world);
    roster = world.create_object("AIManager")->add<AIManager>();
    roster->RunStartSequence = false;
  }
  for (int i = 0; i < 4; ++i) roster->dummyEnemies.push_back(world.create_object("Roam"));
  pb::Object* asker = world.create_object("bot");
  std::map<pb::Object*, int> seen;
  for (int i = 0; i < 4000; ++i) ++seen[roster->AssignTarget3(i % 2 ? asker : nullptr)];
  ASSERT_EQ(seen.size(), 4u);
  // Four targets over 4000 draws average 1000 each; the margin of 120 is over four standard
  // deviations (about 27), so chance rarely fails it.
  for (const auto& [target, n] : seen) EXPECT_NEAR(n, 1000, 120);

  roster->dummyEnemies.clear();
  EXPECT_EQ(roster->AssignTarget3(asker), nullptr) << "an empty list gives none (and logs)";
}

TEST(AIManagerTest, InstanceIsTheRosterOfTheLoadedScene) {
  test::TestWorld world;
  world.register_scene("match", [](pb::World& w) {
    w.create_object("AIManager")->add<AIManager>()->RunStartSequence = false;
  });
  world.load_scene_now("match");
  AIManager* first = AIManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(AIManager::Instance(), first);
  world.load_scene("match");
  world.frames(1);
  // The instance is read again after the reload and compared with the object found in the world,
  // not with the earlier pointer.
  AIManager* second = AIManager::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(&second->object(), world.find("AIManager"));
}

}  // namespace
