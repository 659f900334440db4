// Difficulty levels: the table, the settings key, and a bot taking its level again at respawn.
#include <gtest/gtest.h>

#include "combat/BotDifficulty.h"
#include "combat/enemy.h"
#include "match/AIManager.h"
#include "match/GameManager.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshAgent.h"
#include "scenes/Bot.h"
#include "scenes/MatchScene.h"
#include "support/GameWorld.h"

namespace {

// Follows a difficulty level from the table, through the settings text that names it, to the
// numbers a live bot plays with. The first two tests need no world. The last loads a small war
// scene, creates a bot under one level, changes the session's level and kills the bot, so that the
// respawn has to pick up the new one.
TEST(BotDifficulty, FiveLevelsGrowHarderStepByStep) {
  const auto levels = BotDifficulties();
  ASSERT_EQ(levels.size(), 5u);
  const char* names[] = {"Novice", "Easy", "Normal", "Hard", "Expert"};
  for (std::size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(levels[i].name, names[i]);
  EXPECT_NEAR(levels.front().reactionSeconds, 0.9f, 0.1f);
  EXPECT_NEAR(levels.back().reactionSeconds, 0.15f, 0.05f);
  for (std::size_t i = 1; i < levels.size(); ++i) {
    SCOPED_TRACE(levels[i].name);
    const BotDifficulty &easier = levels[i - 1], &l = levels[i];
    EXPECT_LT(l.reactionSeconds, easier.reactionSeconds);
    EXPECT_GT(l.turnRateDegrees, easier.turnRateDegrees);
    EXPECT_LT(l.aimErrorStartDegrees, easier.aimErrorStartDegrees);
    EXPECT_LT(l.aimErrorSettledDegrees, easier.aimErrorSettledDegrees);
    // From here on neighbouring levels may share a value; the four checks above demand a strict
    // step.
    EXPECT_GE(l.sightRadius, easier.sightRadius);
    EXPECT_GE(l.sightHalfAngle, easier.sightHalfAngle);
    EXPECT_GE(l.fireRateFactor, easier.fireRateFactor);
    EXPECT_GE(l.huntPlayerFrom, easier.huntPlayerFrom);
  }
  for (const BotDifficulty& l : levels) {
    SCOPED_TRACE(l.name);
    EXPECT_GT(l.aimErrorStartDegrees, l.aimErrorSettledDegrees) << "starts wide, narrows";
    // Today's hard behaviours come on together from Hard.
    const bool from_hard = l.name == "Hard" || l.name == "Expert";
    // Equality checks both directions: a level below Hard that gains one of these behaviours fails
    // just as Hard losing one does. For the two numeric fields, a value above zero counts as
    // having the behaviour.
    EXPECT_EQ(l.turnOnAnyAttacker, from_hard);
    EXPECT_EQ(l.leadTarget, from_hard);
    EXPECT_EQ(l.chaseSeconds > 0.0f, from_hard);
    EXPECT_EQ(l.retreatBelowHealth > 0.0f, from_hard);
    EXPECT_EQ(l.preferPlayer, from_hard);
  }
  EXPECT_EQ(FindBotDifficulty("hard"), nullptr) << "names are exact";
}

TEST(BotDifficulty, TheSettingsKeyNamesALevelOrReadsAsNormal) {
  struct Case {
    const char* json;
    const char* level;
    // True when the log must mention the settings file. A missing key gives Normal quietly; a
    // value that can't be used gives Normal with a message.
    bool complains;
  };
  // The last row holds a valid level, yet 1e400 is beyond the range of a double (about 1.8e308),
  // and the expected answer is still Normal with a complaint.
  const Case cases[] = {{R"({"mouse_sensitivity": 0.2})", "Normal", false},
                        {R"({"difficulty": "Hard"})", "Hard", false},
                        {R"({"difficulty": "Easy"})", "Easy", false},
                        {R"({"difficulty": "Normal"})", "Normal", false},
                        {R"({"difficulty": "Novice"})", "Novice", false},
                        {R"({"difficulty": "Expert"})", "Expert", false},
                        {R"({"difficulty": "hard"})", "Normal", true},
                        {R"({"difficulty": 2})", "Normal", true},
                        {R"({"difficulty": )", "Normal", true},
                        // The file is the player's settings: any number in it may be out of range.
                        {R"({"difficulty": "Hard", "mouse_sensitivity": 1e400})", "Normal", true}};
  for (const Case& c : cases) {
    // A new capture for each case keeps one row's complaint from satisfying the next.
    pb::LogCapture log;
    EXPECT_EQ(ParseDifficultySetting(c.json, "settings.json"), c.level) << c.json;
    EXPECT_EQ(log.contains("settings.json"), c.complains) << c.json;
  }
}

class BotDifficultyWarTest : public test::GameWorldFixture {
 protected:
  BotDifficultyWarTest() {
    GameManager::Instance().currentmode = GameModes::WAR;
    world.register_scene("yard", [](pb::World& w) {
      scenes::MatchCore m = scenes::BuildMatchCore(w, {0.0f, 1.0f, -20.0f});
      // With the start sequence off, the enemies list is filled by hand: the player here, the bot
      // in the test.
      m.roster->RunStartSequence = false;
      m.roster->EnemiesList.push_back(m.player.root);
      scenes::BuildBlock(w, "Floor", {0, -0.5f, 0}, {60, 1, 60}, 0, "walls", glm::vec4(1));
    });
  }
};

TEST_F(BotDifficultyWarTest, ABotTakesTheSessionsLevelAtCreationAndAgainAtRespawn) {
  // Must come before the bot is instantiated, because it takes its level at creation.
  GameManager::Instance().BotDifficulty = "Easy";
  world.load_scene_now("yard");
  pb::Object* o = world.instantiate(*scenes::BotTemplates()[0], {0, 1, 0}, glm::quat(1, 0, 0, 0));
  enemy* bot = o->get<enemy>();
  AIManager::Instance()->EnemiesList.push_back(o);  // two in play: the match goes on
  const BotDifficulty& easy = *FindBotDifficulty("Easy");
  const BotDifficulty& hard = *FindBotDifficulty("Hard");
  EXPECT_EQ(bot->maxradius, easy.sightRadius);
  EXPECT_EQ(bot->maxangle, easy.sightHalfAngle);
  // Dividing by Easy's factor recovers the gun's own rate. This holds only while Easy stays under
  // the rate cap; a capped rate would give too low a figure and upset the later checks.
  const float gun_rate = bot->fireRate / easy.fireRateFactor;
  const float walking_speed = bot->Enemyagent->speed() / easy.moveSpeedFactor;

  GameManager::Instance().BotDifficulty = "Hard";
  // Writing the health directly skips the hit itself; the next frame notices the death and
  // deactivates the bot.
  bot->Health = 0.0f;
  world.frames(1);
  EXPECT_FALSE(o->active_self());
  world.run_for(2.2);
  ASSERT_TRUE(o->active_self()) << "back after 2 s";
  EXPECT_EQ(bot->maxradius, hard.sightRadius);
  EXPECT_EQ(bot->maxangle, hard.sightHalfAngle);
  EXPECT_NEAR(bot->fireRate, std::min(gun_rate * hard.fireRateFactor, enemy::kMaxFireRate), 1e-4f);

  // Every level walks at its own pace; Expert's factor would pour this gun's balls out faster
  // than any marker fires, so the stream is capped.
  for (const BotDifficulty& level : BotDifficulties()) {
    SCOPED_TRACE(level.name);
    bot->ApplyDifficulty(level);
    EXPECT_NEAR(bot->Enemyagent->speed(), walking_speed * level.moveSpeedFactor, 1e-4f);
  }
  const BotDifficulty& expert = *FindBotDifficulty("Expert");
  // Without this the cap check below could fail merely because the gun is slow. That check also
  // relies on Expert being the last level the loop applied.
  ASSERT_GT(gun_rate * expert.fireRateFactor, enemy::kMaxFireRate) << "this seed's gun must reach the cap";
  EXPECT_EQ(bot->fireRate, enemy::kMaxFireRate);
}

}  // namespace
