// The start of a match in the real arena: countdown, bots joining, the frozen player.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "combat/GunScript.h"
#include "combat/enemy.h"
#include "match/AIManager.h"
#include "match/GameHandler.h"
#include "platform/first_person/FirstPersonController.h"
#include "platform/ui/Widgets.h"
#include "support/GameWorld.h"

namespace {

// Loads the real arena in the constructor and takes its objects from the roster, so a test begins
// before the first frame of the countdown. The mode is set before the load because the match reads
// it while starting.
class StartSequenceTest : public test::GameWorldFixture {
 protected:
  StartSequenceTest() {
    GameManager::Instance().currentmode = GameModes::FFA;
    world.load_scene_now("gameScene");
    roster = AIManager::Instance();
    handler = GameHandler::Instance();
    gun = roster->heroplayer->get<GunScript>();
    moves = roster->heroplayer->get_in_children<pb::FirstPersonController>(true);
  }
  AIManager* roster = nullptr;
  GameHandler* handler = nullptr;
  GunScript* gun = nullptr;
  pb::FirstPersonController* moves = nullptr;
};

TEST_F(StartSequenceTest, CountdownBringsInSixNamedBotsThenReleasesThePlayer) {
  world.frames(1);
  EXPECT_EQ(handler->AlivePlayertext->text, "0");
  EXPECT_FALSE(gun->canfire);
  // The player is held by setting both speeds to 0; they come back as 4 and 8 on release.
  EXPECT_EQ(moves->walking_speed, 0.0f);
  EXPECT_EQ(moves->running_speed, 0.0f);

  struct Step {
    const char* countdown;
    const char* alive;
  };
  // One step per second. Bots join in groups while the number falls, and the final 7 counts the
  // six bots and the player.
  for (const Step s : {Step{"3", "3"}, Step{"2", "5"}, Step{"1", "7"}, Step{"GO!", "7"}}) {
    world.run_for(1.0);
    // Join messages are looked for at the first step alone, when the first bots have just come in.
    if (s.countdown[0] == '3') {
      pb::Object* message = world.find("Message(Clone)");
      ASSERT_NE(message, nullptr);
      const std::string& text = message->get<pb::Text>()->text;
      // 16 is the length of " joined the Game", so this compares the end of the text and leaves
      // the bot's name open.
      EXPECT_EQ(text.substr(text.size() - 16), " joined the Game") << text;
    }
    EXPECT_EQ(roster->CountDown->text, s.countdown);
    EXPECT_TRUE(roster->CountDown->enabled);
    EXPECT_EQ(handler->AlivePlayertext->text, s.alive) << s.countdown;
    EXPECT_FALSE(gun->canfire) << "frozen until GO! plus a second";
    EXPECT_FALSE(roster->ListCreatedBool);
  }
  world.run_for(1.0);
  EXPECT_FALSE(roster->CountDown->enabled);
  EXPECT_TRUE(roster->ListCreatedBool);
  EXPECT_TRUE(gun->canfire);
  EXPECT_EQ(moves->walking_speed, 4.0f);
  EXPECT_EQ(moves->running_speed, 8.0f);
  // The controller needs a frame to see that the sequence is over.
  world.frames(1);
  EXPECT_TRUE(handler->Showtimer->enabled) << "the match timer started";

  // A set drops duplicates, so a size of 6 means six different names. The player's entry has no
  // enemy component and is passed over.
  std::set<std::string> names;
  for (const auto& entry : roster->EnemiesList)
    if (const enemy* bot = entry->get<enemy>()) names.insert(bot->EnemyName);
  EXPECT_EQ(names.size(), 6u);
  // A name that was given out must be gone from the roster's list, which is what keeps it from
  // being given twice.
  for (const std::string& n : names)
    EXPECT_EQ(std::count(roster->Enemynames.begin(), roster->Enemynames.end(), n), 0) << n;
  EXPECT_EQ(roster->EnemiesList.back().get(), roster->heroplayerTarget.get());
}

TEST_F(StartSequenceTest, BotsJoinAwayFromThePlayer) {
  // Every arena has more than six spawn points that far from any other, so none joins nearer.
  world.run_for(4.0);
  ASSERT_EQ(roster->EnemiesList.size(), 7u);
  const glm::vec3 player = roster->heroplayer->transform().position();
  for (const auto& entry : roster->EnemiesList)
    if (const enemy* bot = entry->get<enemy>()) {
      EXPECT_GE(glm::distance(bot->transform().position(), player), AIManager::kSpawnClearance) << bot->EnemyName;
    }
}

TEST_F(StartSequenceTest, PauseHoldsTheCountdown) {
  // Slightly more than a second, so the first number is up and the check does not fall right on a
  // tick.
  world.run_for(1.05);
  EXPECT_EQ(roster->CountDown->text, "3");
  // With a scale of 0 the five seconds below add no game time. After it is set back, one more
  // second brings the next number, so nothing was skipped or caught up.
  world.time().set_time_scale(0.0f);
  world.run_for(5.0);
  EXPECT_EQ(roster->CountDown->text, "3");
  world.time().set_time_scale(1.0f);
  world.run_for(1.0);
  EXPECT_EQ(roster->CountDown->text, "2");
}

}  // namespace
