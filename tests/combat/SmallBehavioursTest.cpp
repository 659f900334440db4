// followRealCam, CameraRotation, rotateModel and ragdollScript.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "combat/CameraRotation.h"
#include "combat/ObjectPooling.h"
#include "combat/followRealCam.h"
#include "combat/ragdollScript.h"
#include "combat/rotateModel.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "support/TestWorld.h"

namespace {

// Degrees turned about +Y from the object's start, in (-180, 180].
float yaw_degrees(const pb::Transform& t) {
  // Passing x before z makes +Z read 0 and +X read 90, so the sign matches a positive turn about
  // +Y. The y component is dropped, so any pitch left in the pose does not change the result.
  const glm::vec3 f = t.forward();
  return glm::degrees(std::atan2(f.x, f.z));
}

struct Turn {
  bool model;     // rotateModel, else CameraRotation
  float speed;    // degrees per second
  double after;   // seconds
  float yaw;      // expected degrees
};

class Turning : public ::testing::TestWithParam<Turn> {};

TEST_P(Turning, TurnsAboutItsOwnUpAxisOnScaledTime) {
  const Turn t = GetParam();
  test::TestWorld world;
  pb::Object* o = world.create_object("turner");
  // The tilt separates the object's own up axis from the world's. A turn of 90 degrees about world
  // Y would move the tilted up axis, and the dot product below would drop to cos²(20°), about
  // 0.88, instead of staying at 1.
  o->transform().set_rotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0)));  // tilted
  const glm::vec3 up = o->transform().up();
  if (t.model) o->add<rotateModel>()->RotationSpeed = t.speed;
  else o->add<CameraRotation>()->speed = t.speed;

  world.run_for(t.after);
  EXPECT_NEAR(glm::dot(o->transform().up(), up), 1.0f, 1e-5f) << "turns about its own up axis";
  // Undo the tilt to read the turn about the object's own up axis.
  const glm::quat untilted = glm::angleAxis(glm::radians(-20.0f), glm::vec3(1, 0, 0)) *
                             o->transform().rotation() *
                             glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0));
  // For a pose of tilt * turn, the product above leaves turn * tilt. Its forward still has pitch,
  // but yaw_degrees ignores that and reads the turn alone.
  pb::Object* probe = world.create_object("probe");
  probe->transform().set_rotation(untilted);
  // The remainder folds whole turns away: 10 degrees per second for 36 s gives 360 and matches 0,
  // and -15 for 12 s gives -180 and matches 180.
  EXPECT_NEAR(std::remainder(yaw_degrees(probe->transform()) - t.yaw, 360.0f), 0.0f, 0.05f);

  world.time().set_time_scale(0.0f);
  const glm::quat held = o->transform().rotation();
  world.frames(30);
  EXPECT_EQ(o->transform().rotation(), held) << "paused: no turning";
}

INSTANTIATE_TEST_SUITE_P(Speeds, Turning,
                         ::testing::Values(Turn{false, 10, 9, 90}, Turn{false, 10, 36, 0},
                                           Turn{false, -10, 9, -90}, Turn{true, 15, 6, 90},
                                           Turn{true, 15, 24, 0}, Turn{true, -15, 12, 180}));

TEST(followRealCam, TakesTheCamerasWorldPoseWhateverItsParent) {
  test::TestWorld world;
  pb::Object* cam = world.create_object("cam");
  pb::Object* rig = world.create_object("rig");
  // A moved, turned and scaled parent exposes a follower that copies the pose into local space:
  // the first camera position (0, 2, 3) would then land near (10.05, 4, 3.24) in the world.
  rig->transform().set_position_and_rotation({5, 0, 0}, glm::angleAxis(1.0f, glm::vec3(0, 1, 0)));
  rig->transform().set_local_scale(glm::vec3(2.0f));
  pb::Object* follower = world.create_object("follower", &rig->transform());
  follower->add<followRealCam>()->realcam = cam;

  for (float i = 0; i < 3; ++i) {
    cam->transform().set_position_and_rotation({1.0f * i, 2, 3},
                                               glm::angleAxis(0.4f * i, glm::vec3(1, 0, 0)));
    world.frames(1);
    EXPECT_NEAR(glm::length(follower->transform().position() - cam->transform().position()), 0.0f, 1e-5f);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // ignored.
    EXPECT_NEAR(std::abs(glm::dot(follower->transform().rotation(), cam->transform().rotation())),
                1.0f, 1e-5f);
  }

  // Capture starts before the camera goes, and three frames follow, so a message repeated every
  // frame would give more than one entry.
  pb::LogCapture log;
  world.destroy(cam);
  world.frames(3);
  EXPECT_EQ(log.entries().size(), 1u) << "a missing camera is logged once";
  EXPECT_TRUE(log.contains("followRealCam on 'follower': realcam is missing"));
}

TEST(ragdollScript, IsDestroyedWithItsSplashesThreeSecondsAfterItFirstComesOut) {
  test::TestWorld world;
  pb::Prefab doll{"doll", [](pb::Object& root) { root.add<ragdollScript>(); }};
  auto* pools = world.create_object("pools")->add<ObjectPooling>();
  pools->pools = {{"raggdoll", &doll, 1}};
  world.frames(1);
  world.run_for(5.0);  // idle in its pool: its clock has not started

  pb::Object* spawn = world.create_object("spawn");
  // Handles are kept instead of raw pointers because they can still be tested after the object is
  // destroyed.
  pb::Handle<pb::Object> ragdoll = pools->spawnObjectDoll("raggdoll", spawn->transform());
  pb::Handle<pb::Object> splash = world.create_object("splash", &ragdoll->transform());
  // The two runs bracket the three seconds: still there at 2.9 s, gone at 3.1 s.
  world.run_for(2.9);
  EXPECT_TRUE(ragdoll);
  world.run_for(0.2);
  EXPECT_FALSE(ragdoll);
  EXPECT_FALSE(splash);
}

}  // namespace
