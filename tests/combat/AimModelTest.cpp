// The aim model the bots and the simulator's player share: reaction, narrowing error, bursts, turns.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "combat/AimModel.h"
#include "platform/core/Random.h"

namespace {

// Feeds the aim model hand-picked clock times instead of running a world, so expected results can
// be worked out from the level below. Watching a target opens or renews an engagement, the queries
// read it at a given time, and reporting shots uses up the burst. Turning is a separate static
// calculation. The random source is seeded, so the drawn errors repeat from run to run.
constexpr BotDifficulty kLevel{.name = "Test",
                               .reactionSeconds = 0.5f,
                               .turnRateDegrees = 90.0f,
                               .aimErrorStartDegrees = 10.0f,
                               .aimErrorSettledDegrees = 1.0f,
                               .aimSettleSeconds = 1.0f,
                               .burstShots = 3,
                               .burstPauseSeconds = 0.8f};

TEST(AimModel, ReactsThenNarrowsOnATargetKeptInViewAndStartsAgainOnANewOne) {
  pb::Random random(7);
  AimModel aim;
  aim.set_level(kLevel);
  const pb::ObjectId a{1, 1}, b{2, 1};
  EXPECT_FALSE(aim.may_fire(0.0)) << "nothing in view yet";
  aim.watch(a, 10.0, random);
  EXPECT_FALSE(aim.may_fire(10.4));
  EXPECT_TRUE(aim.may_fire(10.5));
  EXPECT_NEAR(aim.error_degrees(10.0), 10.0f, 1e-4f);
  // The excess error decays exponentially: one settle time in, 1 + (10 - 1) / e is about 4.31
  // degrees; after four it is about 1.16.
  EXPECT_NEAR(aim.error_degrees(11.0), 1.0f + 9.0f / 2.7182818f, 1e-3f);
  EXPECT_LT(aim.error_degrees(14.0), 1.2f);
  // Every shot lands within the error of its moment.
  for (double t : {10.0, 10.5, 11.0, 13.0})
    for (int k = 0; k < 50; ++k) EXPECT_LE(glm::length(aim.draw_error(t, random)), aim.error_degrees(t) + 1e-4f);

  // Out of view briefly: the same engagement. Longer: a fresh one, reaction and all.
  aim.watch(a, 10.0 + AimModel::kForgetSeconds * 0.9, random);
  EXPECT_TRUE(aim.may_fire(11.0));
  // This gap outlasts the memory, so reaction runs anew until 13.5.
  aim.watch(a, 13.0, random);
  EXPECT_FALSE(aim.may_fire(13.2));
  aim.watch(b, 13.3, random);
  EXPECT_NEAR(aim.engaged_for(13.3), 0.0, 1e-9) << "another target starts again";
}

TEST(AimModel, FiresInBurstsWithPausesBetween) {
  pb::Random random(1);
  AimModel aim;
  aim.set_level(kLevel);
  aim.watch({1, 1}, 0.0, random);
  double t = 1.0;
  for (int shot = 0; shot < 3; ++shot, t += 0.1) {
    ASSERT_TRUE(aim.may_fire(t)) << shot;
    aim.fired(t);
  }
  EXPECT_FALSE(aim.may_fire(t));
  // The pause counts from the third shot at 1.2, not from t, which has moved on to 1.3; it ends at
  // 2.0.
  EXPECT_FALSE(aim.may_fire(1.2 + 0.79));
  EXPECT_TRUE(aim.may_fire(1.2 + 0.81));
}

TEST(AimModel, TurnsAtMostTheGivenAngleTheShortWay) {
  const glm::quat from(1.0f, 0.0f, 0.0f, 0.0f);
  const glm::quat goal = glm::angleAxis(glm::radians(170.0f), glm::vec3(0, 1, 0));
  const glm::quat step = AimModel::turn_toward(from, goal, 30.0f);
  EXPECT_NEAR(glm::degrees(glm::angle(step)), 30.0f, 0.01f);
  // The angle alone has no sign. A positive turn about +Y swings +Z toward +X.
  EXPECT_GT(glm::dot(step * glm::vec3(0, 0, 1), glm::vec3(1, 0, 0)), 0.0f) << "towards the goal";
  const glm::quat near_goal = AimModel::turn_toward(from, glm::angleAxis(glm::radians(-20.0f), glm::vec3(0, 1, 0)), 30.0f);
  EXPECT_NEAR(glm::degrees(glm::angle(near_goal)), 20.0f, 0.01f) << "reaches a goal within the step";
}

}  // namespace
