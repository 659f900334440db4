// Paintballs through the real physics world: launch, splashes per tag, hand-back.
#include "combat/PBbehaviour.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "PaintballArena.h"
#include "platform/core/Log.h"

using test::ContactLog;
using test::PaintballArena;

namespace {

// What a combatant's own contact handling reads from the ball that touched it.
struct DamageReader : pb::Behaviour {
  // The starting values are ones a correct contact must overwrite: the balls here carry positive
  // damage and an owner, and are inactive by the time the target is told.
  int damage = -1;
  pb::Object* owner = nullptr;
  bool ball_was_active = true;
  void on_contact(const pb::Contact& c) override {
    // The PBbehaviour is used below without a null check, so anything not tagged as a ball has to
    // be turned away here.
    if (!c.other->compare_tag("PB")) return;
    damage = c.other->get<PBbehaviour>()->damage;
    owner = c.other->get<PBbehaviour>()->Owner.get();
    ball_was_active = c.other->active_self();
  }
};

TEST(PBbehaviour, RedBallOnAWallLeavesARedSplashAlongItsNormalAndIsHomeInTheSameStep) {
  PaintballArena arena;
  pb::Object* wall = arena.box("wall", {0, 1, 4}, {6, 4, 0.1f});
  wall->set_tag("walls");
  // The wall is turned 30 degrees so that its normal differs from the line of flight. A splash
  // laid against the flight direction would score about cos 30 = 0.87 below, not 1.
  wall->transform().set_rotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));
  auto* wall_log = wall->add<ContactLog>();
  // The wall's local -Z face is the one toward the shooter; the rotation carries its normal into
  // world space.
  const glm::vec3 wall_normal = wall->transform().rotation() * glm::vec3(0, 0, -1);
  pb::LogCapture log;

  PBbehaviour* ball = arena.fire("red", {0, 1, 0}, {0, 1, 4});
  ASSERT_TRUE(arena.frames_until_contact(*wall_log));
  // The frame whose physics step brought the contact:
  EXPECT_FALSE(ball->object().active_self());
  EXPECT_TRUE(arena.pools->poolDictionary.at("red").contains(&ball->object()));
  EXPECT_TRUE(log.contains("wall"));

  ASSERT_EQ(arena.active_splashes, 1);
  pb::Object* splash = arena.world.find("redSplash(Clone)");
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(splash->parent(), wall);
  EXPECT_NEAR(glm::dot(splash->transform().up(), wall_normal), 1.0f, 1e-4f);
  const glm::vec3 on_wall = splash->transform().position() - wall->transform().position();
  // The wall is 0.1 thick, so its face lies 0.05 from the centre. Projecting onto the normal
  // leaves out where along the wall the ball struck.
  EXPECT_NEAR(glm::dot(on_wall, wall_normal), 0.05f, 0.01f) << "on the wall's face";
}

struct Target {
  const char* tag;
  const char* name;
  bool splash;
};

class BallOnTarget : public ::testing::TestWithParam<Target> {};

TEST_P(BallOnTarget, SplashesOnlyOnBotsWallsAndRagdollsAndAlwaysGoesHome) {
  const Target t = GetParam();
  PaintballArena arena;
  // Combatants get a capsule and everything else a box, both centred on the line of fire.
  pb::Object* target = std::string(t.tag) == "enemy" ? arena.capsule(t.name, {0, 1, 3})
                                                     : arena.box(t.name, {0, 1, 3}, {4, 4, 0.2f});
  target->set_tag(t.tag);
  auto* reader = target->add<DamageReader>();
  auto* target_log = target->add<ContactLog>();

  // The damage differs from the default of 10 in fire(), so the value read back must have come
  // through this shot.
  PBbehaviour* ball = arena.fire("blue", {0, 1, 0}, {0, 1, 3}, 1000, 25);
  ASSERT_TRUE(arena.frames_until_contact(*target_log));
  EXPECT_EQ(arena.active_splashes, t.splash ? 1 : 0);
  EXPECT_FALSE(ball->object().active_self());
  EXPECT_TRUE(arena.pools->poolDictionary.at("blue").contains(&ball->object()));
  // Told after the ball had gone home, the target still reads its damage and owner.
  EXPECT_FALSE(reader->ball_was_active);
  EXPECT_EQ(reader->damage, 25);
  EXPECT_EQ(reader->owner, arena.shooter);
}

// Two rows share the tag "enemy" and differ in name and result, so the tag alone does not decide:
// an object named "player" gets no splash. The rows without a splash still require the ball to go
// home.
INSTANTIATE_TEST_SUITE_P(Tags, BallOnTarget,
                         ::testing::Values(Target{"enemy", "player", false},
                                           Target{"enemy", "bot1", true},
                                           Target{"walls", "wall", true},
                                           Target{"raggdoll", "doll", true},
                                           Target{"NonSplashywalls", "glass", false},
                                           Target{"Untagged", "crate", false}));

TEST(PBbehaviour, SplashOnABotMovesWithItAndIsGoneTwoSecondsLater) {
  PaintballArena arena;
  pb::Object* bot = arena.capsule("bot1", {0, 1, 3});
  bot->set_tag("enemy");
  auto* bot_log = bot->add<ContactLog>();
  arena.fire("red", {0, 1, 0}, {0, 1, 3});
  ASSERT_TRUE(arena.frames_until_contact(*bot_log));
  // A handle is needed because the splash is destroyed during the test; it then reads as false,
  // where a raw pointer would dangle.
  pb::Handle<pb::Object> splash = arena.world.find("redSplash(Clone)");
  ASSERT_TRUE(splash);
  const glm::vec3 offset = splash->transform().position() - bot->transform().position();

  // The bot is moved but not turned, so a child splash must keep exactly the same world offset.
  bot->transform().set_position({3, 1, 5});
  arena.world.frames(1);
  EXPECT_NEAR(glm::length(splash->transform().position() - bot->transform().position() - offset),
              0.0f, 1e-5f);
  // With the one frame above, this reaches about 1.92 s after the hit. The next 0.1 s passes the 2
  // s mark.
  arena.world.run_for(1.9);
  EXPECT_TRUE(splash);
  arena.world.run_for(0.1);
  EXPECT_FALSE(splash) << "destroyed 2 s after it came out";
  EXPECT_TRUE(bot->active_self());
}

TEST(PBbehaviour, TwoBallsThatMeetBothGoHomeWithoutSplashes) {
  PaintballArena arena;
  PBbehaviour* red = arena.fire("red", {0, 1, 0}, {0, 1, 4});
  // Both balls use the one muzzle, which fire() moves; red is already launched by then. At about
  // 16.7 units per second each, they close the 4 units in roughly 0.12 s, well inside the half
  // second.
  PBbehaviour* blue = arena.fire("blue", {0, 1, 4}, {0, 1, 0});
  arena.world.run_for(0.5);
  EXPECT_FALSE(red->object().active_self());
  EXPECT_FALSE(blue->object().active_self());
  EXPECT_TRUE(arena.pools->poolDictionary.at("red").contains(&red->object()));
  EXPECT_TRUE(arena.pools->poolDictionary.at("blue").contains(&blue->object()));
  EXPECT_EQ(arena.active_splashes, 0);
  // Going home does not clear the owner, which a contact handler told later may still need to
  // read.
  EXPECT_EQ(red->Owner.get(), arena.shooter);
}

TEST(PBbehaviour, HangsStillUntilShotAndLeavesAtTheSameSpeedAtEveryFrameRate) {
  PaintballArena arena;
  // Without gravity, neither the held position nor the launch speed can drift with the length of
  // the frame.
  arena.physics.set_gravity({0, 0, 0});
  for (const double frame : {1.0 / 60, 1.0 / 30, 1.0 / 120, 1.0 / 4}) {
    arena.world.step(frame);
    arena.muzzle->transform().set_position({0, 1, 0});
    pb::Object* ball = arena.pools->spawnObject("red", arena.muzzle->transform(), arena.shooter);
    arena.world.step(frame);
    EXPECT_EQ(ball->transform().position(), glm::vec3(0, 1, 0)) << "placed: held at the muzzle";

    auto* pb_ball = ball->get<PBbehaviour>();
    pb_ball->Shoot(arena.muzzle->transform(), 1000, 10);
    // The launch speed is force / 60 whatever the frame length: 1000 gives about 16.67 and 600
    // gives 10.
    EXPECT_NEAR(glm::length(pb_ball->rb->velocity()), 1000.0f / 60.0f, 1e-3f) << frame;
    // A second shot replaces the velocity. If it were added to the first, the speed would be about
    // 26.67 instead of 10.
    pb_ball->Shoot(arena.muzzle->transform(), 600, 10);
    EXPECT_NEAR(glm::length(pb_ball->rb->velocity()), 10.0f, 1e-3f) << frame;
    pb_ball->EnqueCall();  // back in the queue, still active: out of the way for the next round
    ball->set_active(false);
  }
}

TEST(PBbehaviour, EnqueCallHandsBackWithoutDeactivating) {
  PaintballArena arena;
  PBbehaviour* ball = arena.fire("red", {0, 1, 0}, {0, 1, 4});
  ball->EnqueCall();
  // Queueing and deactivating are separate steps, so a caller of EnqueCall that wants the ball
  // gone must deactivate it too.
  EXPECT_TRUE(ball->object().active_self());
  EXPECT_TRUE(arena.pools->poolDictionary.at("red").contains(&ball->object()));

  pb::Object* wall = arena.world.create_object("wall");
  pb::Object* splash = arena.pools->spawnObjectsplashScreen("blueSplash", {1, 2, 3}, {});
  splash->transform().set_parent(&wall->transform());
  splash->get<splashScript>()->EnqueCall();
  // The splash must leave its parent before it waits in the queue, or it would go on moving with
  // the wall. Its world position stays as it was.
  EXPECT_EQ(splash->parent(), nullptr);
  EXPECT_EQ(splash->transform().position(), glm::vec3(1, 2, 3));
  EXPECT_TRUE(arena.pools->poolDictionary.at("blueSplash").contains(splash));
}

TEST(PBbehaviour, ABallWithoutRigidbodyOrPoolsIsLoggedAndPlayGoesOn) {
  test::PhysicsScene scene;
  pb::LogCapture log;
  pb::Object* ball = scene.world.create_object("bare");
  auto* pb_ball = ball->add<PBbehaviour>();
  // The complaint comes as soon as the component is added, before any shot.
  EXPECT_TRUE(log.contains("PBbehaviour on 'bare': no Rigidbody (rb)"));
  pb::Object* muzzle = scene.world.create_object("muzzle");
  pb_ball->Shoot(muzzle->transform(), 1000, 5);
  // Shoot records the damage even when there is no body to launch.
  EXPECT_EQ(pb_ball->damage, 5);

  // A ball in a scene with no pools still vanishes on contact.
  pb::Object* stray = scene.ball("stray", {0, 1, 0}, {0, 0, 0});
  auto* stray_ball = stray->add<PBbehaviour>();
  stray_ball->ptag = "red";
  // At 600 / 60 = 10 units per second the ball needs about 0.2 s to reach the wall, so the half
  // second below is ample.
  stray_ball->Shoot(muzzle->transform(), 600, 5);
  EXPECT_FALSE(stray_ball->Owner) << "no pools, no owner";
  scene.box("wall", {0, 1, 2}, {4, 4, 0.1f});
  scene.world.run_for(0.5);
  EXPECT_FALSE(stray->active_self());
  EXPECT_TRUE(log.contains("PBbehaviour on 'stray': no ObjectPooling in the scene"));
}

}  // namespace
