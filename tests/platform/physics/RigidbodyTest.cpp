// Moving bodies: continuous collision for small fast balls, and switching kinematic at run time.
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "support/PhysicsScene.h"

using test::ContactLog;

namespace {

struct Shot {
  float speed;      // units per second
  float angle;      // degrees between the flight and the target's facing normal
  bool at_capsule;  // a combatant's capsule instead of a 0.1-thick wall
};

class NoTunnelling : public ::testing::TestWithParam<Shot> {};

// A 0.1-radius ball fired at a 0.1-thick wall or a 0.3-radius capsule must stop at it and report
// the contact, whatever the speed and angle.
TEST_P(NoTunnelling, BallStopsAtTheTargetAndReportsIt) {
  const Shot shot = GetParam();
  test::PhysicsScene s;
  pb::Object* target = shot.at_capsule ? s.capsule("target", {0, 0, 3}, 0.3f, 1.8f)
                                       : s.box("target", {0, 0, 3}, {20, 4, 0.1f});
  const float a = glm::radians(shot.angle);
  const glm::vec3 dir(std::sin(a), 0, std::cos(a));
  // Vary the start so the step phase at the target differs from row to row.
  const glm::vec3 start = glm::vec3(0, 0, 3) - dir * (2.0f + 0.037f * shot.speed);
  pb::Object* ball = s.ball("ball", start, dir * shot.speed);
  auto* log = ball->add<ContactLog>();
  log->then = [&](const pb::Contact&) { ball->set_active(false); };

  s.world.run_for(1.0);
  ASSERT_EQ(log->contacts.size(), 1u) << "speed " << shot.speed << " angle " << shot.angle;
  EXPECT_EQ(log->contacts[0].other, target);
  const glm::vec3 p = ball->transform().position();
  if (shot.at_capsule) {
    EXPECT_LT(p.z, 3.0f) << "on the near side";
    EXPECT_GT(glm::length(glm::vec2(p.x, p.z - 3.0f)), 0.3f) << "outside the capsule";
  } else {
    EXPECT_LT(p.z, 2.95f) << "on the near side";
    EXPECT_NEAR(log->contacts[0].points[0].normal.z, -1.0f, 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SpeedsAndAngles, NoTunnelling,
    ::testing::Values(Shot{5, 0, false}, Shot{10, 0, false}, Shot{16.7f, 0, false},
                      Shot{20, 0, false}, Shot{33.3f, 0, false}, Shot{45, 0, false},
                      Shot{60, 0, false}, Shot{20, 30, false}, Shot{60, 30, false},
                      Shot{20, 60, false}, Shot{60, 60, false}, Shot{5, 0, true},
                      Shot{16.7f, 0, true}, Shot{33.3f, 0, true}, Shot{60, 0, true},
                      Shot{60, 20, true}));

TEST(ContinuousCollision, WithoutItAFastBallPassesAThinWall) {
  // The same shot with continuous detection off: what the table above guards against.
  test::PhysicsScene s;
  s.box("wall", {0, 0, 2.5f}, {20, 4, 0.1f});
  pb::Object* ball = s.ball("ball", {0, 0, 0}, {0, 0, 60}, 0.1f, false);
  s.world.run_for(0.2);
  EXPECT_GT(ball->transform().position().z, 2.5f);
}

TEST(ContinuousCollision, ABallJustApartFromAWallClosesOnlyTheGapBeforeItTouches) {
  // 0.001 from the wall's face when the step starts: the ball may close the gap in the step, no
  // faster, and is not told of a contact until it touches.
  test::PhysicsScene s;
  s.box("wall", {0, 0, 3}, {20, 4, 1});
  pb::Object* ball = s.ball("ball", {0, 0, 2.5f - 0.1f - 0.001f}, {3, 0, 10});
  auto* log = ball->add<ContactLog>();
  s.world.step(1.0 / 60.0);
  EXPECT_TRUE(log->contacts.empty());
  const glm::vec3 v = ball->get<pb::Rigidbody>()->velocity();
  EXPECT_LE(v.z, 0.001f * 60.0f + 1e-3f) << "into the wall no faster than the gap allows";
  EXPECT_GT(v.x, 0.0f) << "still sliding along it";
  EXPECT_LT(ball->transform().position().z, 2.5f - 0.1f + 1e-4f) << "not into the wall";
}

TEST(Rigidbody, KinematicHoldsStillThenDynamicFliesFromWhereItWasPlaced) {
  test::PhysicsScene s;
  pb::Object* ball = s.ball("ball", {0, 5, 0}, {0, 0, 0}, 0.1f, true, true);
  auto* rb = ball->get<pb::Rigidbody>();
  rb->set_kinematic(true);
  s.world.frames(30);
  EXPECT_EQ(ball->transform().position(), glm::vec3(0, 5, 0)) << "kinematic: no gravity";

  rb->set_velocity({0, 0, 10});  // ignored while kinematic
  ball->transform().set_position({2, 5, 0});
  rb->set_kinematic(false);
  rb->set_velocity({0, 0, 10});
  EXPECT_EQ(rb->velocity(), glm::vec3(0, 0, 10));
  s.world.frames(6);
  EXPECT_NEAR(ball->transform().position().x, 2.0f, 1e-5f);
  EXPECT_NEAR(ball->transform().position().z, 1.0f, 1e-4f);
  EXPECT_LT(ball->transform().position().y, 5.0f) << "dynamic again: gravity pulls";

  rb->set_kinematic(true);
  EXPECT_EQ(rb->velocity(), glm::vec3(0.0f));
}

}  // namespace
