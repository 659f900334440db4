// The desktop fade: queued steps in order, unscaled time, zero-length fades.
#include <gtest/gtest.h>

#include "platform/services/ScreenFade.h"
#include "support/TestWorld.h"

namespace {

class ScreenFadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.register_scene("A", [](pb::World& w) { w.create_object("InA"); });
    world.register_scene("B", [](pb::World& w) { w.create_object("InB"); });
    world.load_scene_now("A");
  }
  test::TestWorld world;
  pb::DesktopScreenFade fade{world};
};

TEST_F(ScreenFadeTest, FadesInLoadsThenFadesOutOnUnscaledTime) {
  world.time().set_time_scale(0.0f);  // a paused game still changes scenes
  fade.FadeIn(0.5f).LoadScene("B").FadeOut(0.5f);
  world.run_for(0.25);
  EXPECT_NEAR(fade.cover().alpha, 0.5f, 0.05f);
  EXPECT_EQ(world.scene_name(), "A");  // the load waits for the cover
  world.run_for(0.3);
  EXPECT_EQ(world.scene_name(), "B");
  EXPECT_GT(fade.cover().alpha, 0.8f);
  world.run_for(0.5);
  EXPECT_FLOAT_EQ(fade.cover().alpha, 0.0f);
  EXPECT_FALSE(fade.busy());
}

TEST_F(ScreenFadeTest, ZeroLengthFadesFinishInOneFrame) {
  fade.FadeIn(0.0f).LoadScene("B").FadeOut(0.0f);
  world.frames(1);
  EXPECT_EQ(world.scene_name(), "B");
  EXPECT_FLOAT_EQ(fade.cover().alpha, 0.0f);
  EXPECT_FALSE(fade.busy());
}

TEST_F(ScreenFadeTest, AFadeOutStartsFromWhereTheCoverIs) {
  fade.FadeIn(0.0f);
  world.frames(1);
  EXPECT_FLOAT_EQ(fade.cover().alpha, 1.0f);
  fade.FadeOut(1.0f);
  world.run_for(0.5);
  EXPECT_NEAR(fade.cover().alpha, 0.5f, 0.05f);
}

TEST_F(ScreenFadeTest, TheInstalledFadeIsTheOneScreensReachAndGoesWithItsWorld) {
  {
    pb::DesktopScreenFade local(world);
    pb::set_screen_fade(&local);
    EXPECT_EQ(&pb::screen_fade(), &local);
  }
  // Destroyed while installed: the stand-in takes over and loads at once.
  EXPECT_FALSE(pb::screen_fade().busy());
  pb::screen_fade().FadeIn(1.0f).LoadScene("B");
  world.frames(1);
  EXPECT_EQ(world.scene_name(), "B");
}

}  // namespace
