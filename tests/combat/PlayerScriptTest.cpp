// The player's health, death and respawn, with paintballs flying through the real physics world.
#include <gtest/gtest.h>

#include "TargetRangeFixture.h"
#include "kit/Vesk_SoundController.h"
#include "platform/audio/AudioSource.h"
#include "match/CombatRecord.h"
#include "platform/ui/Widgets.h"

namespace {

// Takes the player through damage, death and return, using either real balls fired from a target
// or direct damage calls. Damage counts at once, while the bar, the hidden body and the texts
// follow on later frames, so tests step the world before looking at them. The fixture's mode
// decides what a death leads to: a lost match in free-for-all, a respawn in war. Both come four
// seconds of game time later.
class PlayerScriptTest : public test::TargetRangeFixture {
 protected:
  explicit PlayerScriptTest(GameModes mode = GameModes::FFA) : TargetRangeFixture(mode) {}
  // The ball has to fly and touch the player, and 0.6 s leaves time for that. A death therefore
  // falls somewhere inside this wait, and its four seconds are already running on return.
  void hit_by(const char* shooter, int damage) {
    fire_at_player(target(shooter), damage);
    world.run_for(0.6);
  }
};

class WarPlayerScriptTest : public PlayerScriptTest {
 protected:
  WarPlayerScriptTest() : PlayerScriptTest(GameModes::WAR) {}
};

TEST_F(PlayerScriptTest, OthersBallsHurtOwnBallsDoNot) {
  hit_by("TargetLeft", 30);
  EXPECT_FLOAT_EQ(health->Health, 70.0f);
  EXPECT_NEAR(health->healthFiller->fill_amount(), 0.7f, 1e-5f);
  // Killer is recorded on any hit by another, not just a lethal one, so it can be set while the
  // player is alive.
  EXPECT_EQ(health->Killer.get(), target("TargetLeft"));

  fire_at_player(player, 30);
  world.run_for(0.6);
  EXPECT_FLOAT_EQ(health->Health, 70.0f);
  EXPECT_EQ(health->Killer.get(), target("TargetLeft")) << "the player's own ball changes nothing";
}

TEST_F(PlayerScriptTest, AHitTintsTheViewAndPointsToTheShooter) {
  // The player faces +Z; TargetLeft stands at x -3, z 10: ahead and to the left.
  fire_at_player(target("TargetLeft"), 10, {-1.5f, 1.0f, 4.5f});
  world.run_for(0.4);
  ASSERT_TRUE(health->hitTint->enabled);
  EXPECT_GT(health->hitTint->colour.a, 0.0f);
  ASSERT_TRUE(health->hitIndicator->active_self());
  // For a player at x 0, z 0, a shooter 3 to the left and 10 ahead is about 17 degrees off, well
  // inside the bounds of 0 and 45.
  const float turn = health->hitIndicator->get<pb::UiRect>()->rotation_degrees;
  EXPECT_GT(turn, 0.0f) << "counter-clockwise: to the left";
  EXPECT_LT(turn, 45.0f);
  world.run_for(0.7);
  EXPECT_FALSE(health->hitTint->enabled);
  EXPECT_FALSE(health->hitIndicator->active_self());
}

TEST_F(PlayerScriptTest, HealthBarColours) {
  struct Case {
    float health;
    pb::Colour colour;
  };
  // The limits belong to the better colour: exactly 80 is still green and exactly 40 still yellow.
  for (const Case c : {Case{100.0f, pb::colours::green}, Case{80.0f, pb::colours::green},
                       Case{79.9f, pb::colours::yellow}, Case{40.0f, pb::colours::yellow},
                       Case{39.9f, pb::colours::red}}) {
    health->Health = c.health;
    world.frames(1);
    EXPECT_EQ(health->healthFiller->colour, c.colour) << c.health;
  }
}

TEST_F(PlayerScriptTest, FreeForAllDeathEndsTheMatchAsLostFourSecondsLater) {
  handler->StartMatch = true;
  world.frames(1);
  // 100 - 60 leaves 40, the second hit kills, and the third strikes a player already dead. It must
  // not begin another death, which the single advertisement counted at the end confirms.
  health->TakeDamage(60.0f);
  health->TakeDamage(60.0f);
  health->TakeDamage(60.0f);
  EXPECT_TRUE(health->Die);
  world.frames(1);
  EXPECT_FALSE(health->Player->active_self());
  EXPECT_FALSE(health->PlayerMovement->active_self());
  // With the frame above this is about 3.92 s after the death, just short of four; the next 0.2 s
  // goes past it.
  world.run_for(3.9);
  EXPECT_FALSE(handler->Matchend);
  world.run_for(0.2);
  EXPECT_TRUE(handler->Matchend);
  EXPECT_EQ(GameManager::Instance().CurrentGameState, GameManager::GameState::GameLose);
  EXPECT_TRUE(health->Player->active_self()) << "the view comes back behind the end panel";
  EXPECT_EQ(ads.count("ShowInterstitial"), 1);
}

TEST_F(PlayerScriptTest, TwoLethalHitsPlayTheLevelFailedSoundOnce) {
  auto controller = Vesk_SoundController::Instance();
  ASSERT_TRUE(controller);
  pb::AudioSource* sfx = controller->sfxAudioSource.get();
  health->TakeDamage(150.0f);
  EXPECT_EQ(sfx->clip(), controller->LevelFailed);
  EXPECT_TRUE(sfx->is_playing());
  // Silenced by hand, so that sound after the second hit could only mean it was started again.
  sfx->stop();
  health->TakeDamage(150.0f);
  EXPECT_FALSE(sfx->is_playing());
}

TEST_F(PlayerScriptTest, ExactlyZeroHealthIsDeath) {
  // 100 - 100 is exactly zero, so the death check has to include zero.
  health->TakeDamage(100.0f);
  EXPECT_TRUE(health->Die);
}

TEST_F(WarPlayerScriptTest, WarDeathGivesExactlyOneRespawnFourSecondsLater) {
  // A partly used magazine makes the refill visible; from a full one, 60 would prove nothing.
  gun->bullets = 12;
  hit_by("TargetRight", 100);
  ASSERT_TRUE(health->Die);
  // Hit out: holding "Fire" through the death view fires nothing.
  input.set_held(pb::Action::Fire, true);
  world.run_for(1.0);
  input.set_held(pb::Action::Fire, false);
  EXPECT_EQ(gun->bullets, 60) << "no posthumous shots";
  const pb::Object* feed = world.find("Message(Clone)");
  ASSERT_NE(feed, nullptr);
  EXPECT_EQ(feed->get<pb::Text>()->text, "TargetRight Killed YOU");
  EXPECT_EQ(target("TargetRight")->get<CombatRecord>()->Kills, 1);
  EXPECT_EQ(player->get<CombatRecord>()->Deaths, 1);
  EXPECT_FALSE(health->aimCursor->active_self());
  EXPECT_EQ(gun->bullets, 60) << "the gun is refilled at death";
  // If the ball landed d seconds into its 0.6 s wait, the respawn is due at d + 4. This check
  // falls at 3.6 s, before any such moment, and the next at 4.6 s, after all of them.
  world.run_for(2.0);
  EXPECT_TRUE(health->Die);
  world.run_for(1.0);
  EXPECT_FALSE(health->Die);
  EXPECT_FLOAT_EQ(health->Health, 100.0f);
  EXPECT_FLOAT_EQ(health->healthFiller->fill_amount(), 1.0f);
  EXPECT_TRUE(health->Player->active_self());
  EXPECT_TRUE(health->aimCursor->active_self());
  const glm::vec3 at = player->transform().position();
  bool on_a_spawn_point = false;
  // Which spawn point is used is left open; standing on any one of them will do.
  for (const auto& p : roster->spawnPoints)
    on_a_spawn_point |= glm::distance(p->transform().position(), at) < 1e-4f;
  EXPECT_TRUE(on_a_spawn_point);
  EXPECT_TRUE(gun->enabled()) << "the gun is taken up again";
  input.set_held(pb::Action::Fire, true);
  world.run_for(0.5);
  input.set_held(pb::Action::Fire, false);
  EXPECT_LT(gun->bullets, 60);

  // Long enough for a second four-second wait to run out, had the death been handled twice.
  world.run_for(10.0);
  EXPECT_FLOAT_EQ(health->Health, 100.0f) << "one death, one respawn";
  EXPECT_FALSE(handler->Matchend);
}

TEST_F(WarPlayerScriptTest, AWarDeathSaysWhoDidItAndCountsTheSecondsBackIn) {
  fire_at_player(target("TargetRight"), 100);
  while (!health->Die) world.frames(1);
  world.frames(1);  // the frame the death is handled
  ASSERT_TRUE(health->outText && health->backInText);
  EXPECT_TRUE(health->outText->is_shown());
  EXPECT_EQ(health->outText->text, "TargetRight got you");
  // Each count is shown for a second of game time, then the player is back and the words go.
  std::vector<std::pair<std::string, int>> shown;  // text, frames
  // Samples the text on every frame until the return. A change of text opens a new entry, so a
  // skipped, repeated or extra count would upset the expected four.
  while (health->Die) {
    ASSERT_TRUE(health->backInText->is_shown());
    if (shown.empty() || shown.back().first != health->backInText->text) shown.emplace_back(health->backInText->text, 0);
    ++shown.back().second;
    world.frames(1);
  }
  ASSERT_EQ(shown.size(), 4u);
  const char* expected[] = {"BACK IN 4", "BACK IN 3", "BACK IN 2", "BACK IN 1"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(shown[i].first, expected[i]);
    // Two frames of slack, as one frame of the first count has already passed before sampling
    // begins.
    EXPECT_NEAR(shown[i].second, 60, 2) << expected[i];
  }
  EXPECT_FALSE(health->outText->is_shown());
  EXPECT_FALSE(health->backInText->is_shown());
}

TEST_F(PlayerScriptTest, AFreeForAllDeathSaysWhoDidItAndTheEndPanelNamesTheCause) {
  handler->StartMatch = true;
  world.frames(1);
  fire_at_player(target("TargetLeft"), 100);
  while (!health->Die) world.frames(1);
  world.frames(1);
  EXPECT_EQ(health->outText->text, "TargetLeft got you");
  EXPECT_TRUE(health->outText->is_shown());
  EXPECT_FALSE(health->backInText->is_shown()) << "no coming back in free-for-all";
  world.run_for(4.1);
  ASSERT_TRUE(handler->Matchend);
  EXPECT_EQ(handler->CauseText->text, "Hit out by TargetLeft");
  EXPECT_FALSE(health->outText->is_shown()) << "the end panel tells the rest";
}

TEST_F(PlayerScriptTest, DeathTurnGrowsWithTheGameClock) {
  // Each frame adds the game clock times `speed`: 0.1 a frame at 10 s, so the turn takes about
  // ten frames and ends facing the killer.
  world.run_for(10.0 - world.time().time());
  health->stopCamMovement();  // as at a death: the eye is no longer steered by the controls
  // Set before the turn is started, since the killer is what the eye turns to.
  health->Killer = target("TargetLeft");
  health->rotaionPlayerDeath();
  world.frames(1);
  EXPECT_NEAR(health->rotationTime, 0.1f, 0.005f);
  EXPECT_TRUE(health->rotating);
  // Twelve frames in all at a little over 0.1 each take the turn past 1, where it stops.
  world.frames(11);
  EXPECT_FALSE(health->rotating);
  const glm::vec3 to_killer = glm::normalize(target("TargetLeft")->transform().position() -
                                             health->_cam->transform().position());
  // A dot product of 0.999 allows about 2.6 degrees between the view and the killer.
  EXPECT_GT(glm::dot(health->_cam->transform().forward(), to_killer), 0.999f);
}

}  // namespace
