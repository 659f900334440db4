// First-person movement against real colliders: walls stop and slide the body, slopes carry it up
// and down, and it never sinks into the ground.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/input/Input.h"
#include "platform/first_person/FirstPersonController.h"
#include "support/PhysicsScene.h"

namespace {

class FirstPersonControllerTest : public test::PhysicsScene, public ::testing::Test {
 protected:
  FirstPersonControllerTest() {
    box("ground", {0, -0.5f, 0}, {60, 1, 60});
    body = world.create_object("body");
    body->transform().set_position({0, 1, 0});
    moves = world.create_object("controls", &body->transform())->add<pb::FirstPersonController>();
    moves->body = &body->transform();
    moves->half_height = 1.0f;
    input.set_axis(pb::Axis::Move, {0.0f, 1.0f});  // walk straight ahead (+Z)
  }
  // A ramp rising `rise` over `run` units along +Z from z0, 4 wide.
  void ramp(float z0, float run, float rise) {
    const float angle = std::atan2(rise, run);
    pb::Object* o = world.create_object("ramp");
    o->transform().set_position_and_rotation({0.0f, rise * 0.5f - 0.2f * std::cos(angle), z0 + run * 0.5f},
                                             glm::angleAxis(-angle, glm::vec3(1, 0, 0)));
    o->add<pb::BoxCollider>(glm::vec3(4.0f, 0.4f, std::hypot(run, rise)));
  }

  pb::Input input{world};
  pb::Object* body = nullptr;
  pb::FirstPersonController* moves = nullptr;
};

TEST_F(FirstPersonControllerTest, AWallStopsTheBody) {
  box("wall", {0, 1.5f, 5}, {10, 3, 1});
  world.run_for(3.0);
  EXPECT_NEAR(body->transform().position().z, 4.5f - moves->radius, 0.1f);
  EXPECT_NEAR(body->transform().position().y, 1.0f, 0.02f);
}

TEST_F(FirstPersonControllerTest, ASlopeCarriesTheBodyUpAndOntoTheLevelAbove) {
  ramp(2.0f, 8.0f, 3.0f);
  box("deck", {0, 1.5f, 13}, {10, 3, 6});  // from z 10, where the ramp's top ends
  world.run_for(3.0);                      // 12 units at 4 u/s
  const glm::vec3 p = body->transform().position();
  EXPECT_GT(p.z, 11.0f) << "it walked up the ramp";
  EXPECT_NEAR(p.y, 4.0f, 0.1f) << "and stands on the deck";

  // And back down, keeping to the slope.
  body->transform().rotate_local({0, 1, 0}, 180.0f);
  for (int i = 0; i < 240; ++i) {
    world.frames(1);
    ASSERT_GE(body->transform().position().y, 0.98f) << "never below the ground";
  }
  EXPECT_LT(body->transform().position().z, 1.0f);
  EXPECT_NEAR(body->transform().position().y, 1.0f, 0.05f);
}

}  // namespace
