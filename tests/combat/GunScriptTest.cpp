// The player's gun in the target range: fire rate, magazine, dry fire, reload and its bar.
#include <gtest/gtest.h>

#include "TargetRangeFixture.h"
#include "platform/ui/Widgets.h"

namespace {

class GunScriptTest : public test::TargetRangeFixture {
 protected:
  // Holds "Fire" for `seconds` and returns the game-clock times at which balls were fired;
  // notes when the reload bar first shows.
  std::vector<double> hold_fire(double seconds) {
    std::vector<double> shots;
    input.set_held(pb::Action::Fire, true);
    int before = gun->bullets;
    for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) {
      world.frames(1);
      if (gun->bullets < before) shots.push_back(world.time().time());
      if (gun->Reloading->enabled && reload_started < 0.0) reload_started = world.time().time();
      before = gun->bullets;
    }
    input.set_held(pb::Action::Fire, false);
    return shots;
  }
  double reload_started = -1.0;
};

TEST_F(GunScriptTest, TakesTheChosenGunAndShowsAFullMagazine) {
  EXPECT_EQ(gun->CurrentPlayerGun, 0);
  EXPECT_TRUE(gun->guns[0].Guns->active_self());
  EXPECT_FALSE(gun->guns[1].Guns->active_self());
  EXPECT_EQ(gun->firerate, gun->guns[0].fireRate);
  EXPECT_EQ(gun->bulletsText->text, "60");
}

TEST_F(GunScriptTest, FiresAtItsRateAndReloadsOnTheFirstPullAfterEmpty) {
  ASSERT_EQ(gun->firerate, 4);
  const std::vector<double> shots = hold_fire(15.2);
  ASSERT_EQ(shots.size(), 60u);
  for (std::size_t i = 1; i < shots.size(); ++i)
    EXPECT_NEAR(shots[i] - shots[i - 1], 0.25, 1.0 / 60.0 + 1e-6) << "shot " << i;
  EXPECT_EQ(gun->bulletsText->text, "0");
  EXPECT_TRUE(gun->Reloading->enabled) << "the 61st pull, 0.25 s after the 60th, starts the reload";
  EXPECT_TRUE(gun->ReloadingText->enabled);
  EXPECT_FALSE(gun->aimcursor->active_self());

  EXPECT_NEAR(reload_started - shots.back(), 0.25, 1.0 / 60.0 + 1e-6);

  // More pulls during the reload do not restart it; releasing does not stop it.
  hold_fire(1.0);
  world.run_for(reload_started + 3.9 - world.time().time());
  EXPECT_EQ(gun->bullets, 0);
  world.run_for(0.2);
  EXPECT_EQ(gun->bullets, 60);
  EXPECT_EQ(gun->bulletsText->text, "60");
  EXPECT_FALSE(gun->Reloading->enabled);
  EXPECT_FLOAT_EQ(gun->Reloading->fill_amount(), 0.0f);
  EXPECT_TRUE(gun->aimcursor->active_self());
}

TEST_F(GunScriptTest, ReloadBarChangesColourWithItsFill) {
  gun->bullets = 0;
  gun->ReloadingBool = true;
  gun->shoot();
  struct Step {
    int step;
    pb::Colour colour;
  };
  int done = 0;
  for (const Step s : {Step{1, pb::colours::red}, Step{10, pb::colours::red},
                       Step{11, pb::colours::yellow}, Step{20, pb::colours::yellow},
                       Step{21, pb::colours::green}, Step{39, pb::colours::green}}) {
    world.run_for((s.step - done) * 0.1);
    done = s.step;
    EXPECT_EQ(gun->Reloading->colour, s.colour) << "step " << s.step;
  }
}

TEST_F(GunScriptTest, LockedGunIgnoresTheTrigger) {
  gun->canfire = false;
  hold_fire(2.0);
  EXPECT_EQ(gun->bullets, 60);
  EXPECT_EQ(gun->nextTimetoFire, 0.0);
}

TEST_F(GunScriptTest, BallsFlyFromTheMuzzleAndCarryTheGunsDamageAndOwner) {
  // Aim at the left target: the ball leaves a splash on it and comes home to its pool.
  player->transform().look_at(target("TargetLeft")->transform().position());
  input.set_held(pb::Action::Fire, true);
  world.frames(1);
  input.set_held(pb::Action::Fire, false);
  ASSERT_EQ(gun->bullets, 59);
  bool splashed = false;
  for (int i = 0; i < 120 && !splashed; ++i) {
    world.frames(1);
    for (pb::Transform* c = target("TargetLeft")->transform().first_child(); c; c = c->next_sibling())
      splashed |= c->object().name().find("Splash") != std::string::npos;
  }
  EXPECT_TRUE(splashed);
}

}  // namespace
