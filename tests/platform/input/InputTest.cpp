/*
 * Checks that an Input is found through its world, that a held action lasts until its release
 * while its press lasts one frame, and that a world without an Input reads idle.
 */
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "support/TestWorld.h"

namespace {

TEST(InputTest, HeldLastsWhilePressedIsOneFrame) {
  test::TestWorld world;
  pb::Input input(world);
  input.set_held(pb::Action::Fire, true);
  EXPECT_TRUE(pb::Input::of(world).pressed(pb::Action::Fire));
  // Stepping the world is what ends the press.
  world.frames(1);
  EXPECT_TRUE(input.held(pb::Action::Fire));
  EXPECT_FALSE(input.pressed(pb::Action::Fire));
  input.set_held(pb::Action::Fire, false);
  EXPECT_FALSE(input.held(pb::Action::Fire));
}

TEST(InputTest, AWorldWithoutInputReadsIdle) {
  test::TestWorld world;
  EXPECT_FALSE(pb::Input::of(world).held(pb::Action::Fire));
  EXPECT_EQ(pb::Input::of(world).axis(pb::Axis::Move), glm::vec2(0.0f));
}

}  // namespace
