// The kit splash and loading screens, driven through real fades and a background load.
#include <gtest/gtest.h>

#include "kit/KitFixture.h"
#include "kit/Vesk_LoadingScreen.h"
#include "kit/Vesk_SplashScreen.h"
#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"

namespace {

class SplashAndLoadingTest : public test::KitFixture {
 protected:
  SplashAndLoadingTest() {
    // Runs after the base constructor and replaces its recording fade, so scene changes really
    // happen in these tests.
    pb::set_screen_fade(&real_fade);
    // The builder runs at each load and reads delay and with_bar then, so a test must change them
    // before open_loading. Each load also points bar and loading at the new objects.
    world.register_scene("LoadingScreen", [this](pb::World& w) {
      pb::Object* o = w.create_object("Loading");
      bar = o->add<pb::Image>();
      loading = o->add<Vesk_LoadingScreen>();
      loading->DelayTime = delay;
      loading->LoadingBar = with_bar ? bar : nullptr;
    });
    for (const char* name : {"MainMenu", "gameScene", "ModSelection"})
      world.register_scene(name, [](pb::World& w) { w.create_object("Content"); });
  }
  void open_loading(Scenes next) {
    // The destination must be in place before the loading screen opens, as the screen takes it
    // from GameManager.
    GameManager::Instance().NextSceneToLoad = next;
    world.load_scene_now("LoadingScreen");
  }

  pb::DesktopScreenFade real_fade{world};
  Vesk_LoadingScreen* loading = nullptr;
  pb::Image* bar = nullptr;
  float delay = 0.5f;
  bool with_bar = true;
};

TEST_F(SplashAndLoadingTest, SplashWaitsThenFadesOverAndSaysChangedBeforeTheFadeEnds) {
  world.register_scene("SplashScreen", [](pb::World& w) {
    auto* s = w.create_object("Splash")->add<Vesk_SplashScreen>();
    s->waitDuration = 1.0f;
    s->NextScene = Scenes::MainMenu;
  });
  world.time().set_time_scale(0.0f);  // the splash sets it back to 1
  pb::LogCapture log;
  world.load_scene_now("SplashScreen");
  world.frames(1);
  EXPECT_EQ(world.time().time_scale(), 1.0f);
  EXPECT_TRUE(GameManager::Instance().GameInitialized);
  EXPECT_TRUE(log.contains("changingscene1"));
  // With a wait of 1 s and fades of 0.5 s, the checks fall at 0.9 s (waiting), 1.1 s (covering),
  // 1.6 s (new scene loaded) and 2.2 s (cover gone).
  world.run_for(0.9);
  EXPECT_FALSE(log.contains("changed"));
  world.run_for(0.2);
  EXPECT_TRUE(log.contains("changed"));
  EXPECT_EQ(world.scene_name(), "SplashScreen");  // still fading in
  EXPECT_GT(real_fade.cover().alpha, 0.0f);
  world.run_for(0.5);
  EXPECT_EQ(world.scene_name(), "MainMenu");
  world.run_for(0.6);
  EXPECT_EQ(real_fade.cover().alpha, 0.0f);
}

TEST_F(SplashAndLoadingTest, TheBarStaysEmptyUntilTheLoadBeginsAndActivationWaitsForAFullBar) {
  open_loading(Scenes::gameScene);
  // The delay is 0.5 s, so the load has not begun at 0.45 s and has at 0.65 s.
  world.run_for(0.45);
  EXPECT_EQ(bar->fill_amount(), 0.0f);
  EXPECT_FALSE(loading->Async);
  world.run_for(0.2);
  ASSERT_TRUE(loading->Async);
  // The load is ready (held at 0.9) long before the bar is full; the scene waits for the bar.
  world.run_for(0.5);
  EXPECT_GE(loading->Async->progress(), 0.9f);
  EXPECT_FALSE(loading->LevelLoadComplete);
  EXPECT_LT(bar->fill_amount(), 0.98f);
  EXPECT_EQ(world.scene_name(), "LoadingScreen");
  world.run_for(4.0);
  EXPECT_EQ(world.scene_name(), "gameScene");
}

TEST_F(SplashAndLoadingTest, ActivationStartsOnceAndWithZeroFadesStillWaitsTheExtraFifth) {
  // Replaces the fixture's 0.5 s fade before the screen opens, so any wait left over cannot come
  // from fading.
  set_settings(R"({"type": "Vesk_Settings", "fadeDuration": 0})");
  open_loading(Scenes::ModSelection);
  int frames_to_start = 0;
  // Steps single frames to stop on the very one where activation starts. The cap keeps a bar that
  // never fills from hanging the test, and the assertion after the loop reports it.
  while (!loading->LevelLoadComplete && frames_to_start < 1000) {
    world.frames(1);
    ++frames_to_start;
  }
  ASSERT_TRUE(loading->LevelLoadComplete);
  // Counted while the activation routine is still waiting, so a second one started in the next
  // five frames would raise the number.
  const std::size_t routines = world.routine_count();
  world.frames(5);
  EXPECT_EQ(world.routine_count(), routines);  // no second activation, whatever the bar does
  EXPECT_EQ(world.scene_name(), "LoadingScreen");
  world.run_for(0.2);
  EXPECT_EQ(world.scene_name(), "ModSelection");
  EXPECT_EQ(real_fade.cover().alpha, 0.0f);
}

TEST_F(SplashAndLoadingTest, WithoutABarOrWithABadDestinationTheScreenSaysSoAndDoesNotCrash) {
  with_bar = false;
  pb::LogCapture log;
  open_loading(Scenes::MainMenu);
  // A missing bar is only reported; the load must still reach its destination.
  world.run_for(5.0);
  EXPECT_TRUE(log.contains("Vesk_LoadingScreen on 'Loading': LoadingBar is not set"));
  EXPECT_EQ(world.scene_name(), "MainMenu");

  // Cleared so that the next check can match only messages from the second load.
  log.clear();
  // The cast makes a value that no scene has. The screen must report it and stay where it is.
  open_loading(static_cast<Scenes>(42));
  world.run_for(2.0);
  EXPECT_TRUE(log.contains("GameManager.NextSceneToLoad is 42, which names no scene"));
  EXPECT_EQ(world.scene_name(), "LoadingScreen");
}

}  // namespace
