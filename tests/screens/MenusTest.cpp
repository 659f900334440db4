// The launch screen, the main menu, the shop screen and the progress loader.
#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "progress/SaveLoadManager.h"
#include "screens/MainMenu.h"
#include "screens/ProgressSceneLoader.h"
#include "screens/ShopScript.h"
#include "screens/splashScreen.h"
#include "support/FrontEndFixture.h"

namespace {

class MenusTest : public test::FrontEndFixture {
 protected:
  MenusTest() { make_sound_controller(); }
};

TEST_F(MenusTest, TheLaunchScreenCreatesTheSaveAndOpensTheMainMenuTwoSecondsLater) {
  world.register_scene("SplashScreen", [](pb::World& w) { w.create_object("Splash")->add<splashScreen>(); });
  world.register_scene("MainMenu", [](pb::World& w) { w.create_object("Menu")->add<MainMenu>(); });
  world.load_scene_now("SplashScreen");
  // No time has run yet, so the file has to be written while the scene loads, not when the two
  // seconds are up.
  EXPECT_EQ(coins_on_disk(), 0);  // no file before: created with default progress
  EXPECT_EQ(SaveData::Instance->UserCoins, 0);
  world.run_for(1.95);
  EXPECT_EQ(world.scene_name(), "SplashScreen");
  world.run_for(0.1);
  EXPECT_EQ(world.scene_name(), "MainMenu");
}

TEST_F(MenusTest, TheLaunchScreenReadsAnExistingSave) {
  SaveData::Instance->UserCoins = 250;
  SaveLoadManager::SaveGame();
  // Swapping in a blank progress object means that 250 can only come back from the file. The
  // result is read through SaveData::Instance again, since that pointer may have been replaced by
  // the load.
  SaveData::Instance = std::make_shared<SaveData>();
  {
    pb::World::BuildScope build(world);
    world.create_object("Splash")->add<splashScreen>();
  }
  EXPECT_EQ(SaveData::Instance->UserCoins, 250);
}

TEST_F(MenusTest, TheMainMenuRestoresGameSpeedAndStartsTheMenuMusic) {
  for (float left_by_match : {0.001f, 0.0f}) {
    world.time().set_time_scale(left_by_match);
    // The music is stopped before each menu is made, so finding it playing afterwards shows that
    // this menu started it and not the one from the previous round.
    Vesk_SoundController::Instance()->StopMusicLoop();
    {
      pb::World::BuildScope build(world);
      world.create_object("Menu")->add<MainMenu>();
    }
    EXPECT_EQ(world.time().time_scale(), 1.0f);
    EXPECT_TRUE(Vesk_SoundController::Instance()->bgAudioSource->is_playing());
    EXPECT_EQ(Vesk_SoundController::Instance()->bgAudioSource->clip(), menu_clip);
  }
}

TEST_F(MenusTest, TheMainMenuButtons) {
  register_destinations();
  MainMenu* menu = nullptr;
  {
    pb::World::BuildScope build(world);
    menu = world.create_object("Menu")->add<MainMenu>();
  }
  // This comes before the other buttons because a null last sound means something only while no
  // button sound has been played.
  menu->showAd();
  EXPECT_EQ(last_sound(), nullptr);  // nothing at all
  for (void (MainMenu::*only_sound)() : {&MainMenu::MoreGames, &MainMenu::RateUs, &MainMenu::share,
                                          &MainMenu::ShowPolicies}) {
    // Clearing the clip keeps the previous button's sound from passing for this one's. An empty
    // scene name afterwards means that the button led nowhere.
    Vesk_SoundController::Instance()->sfxAudioSource->set_clip(nullptr);
    (menu->*only_sound)();
    EXPECT_EQ(last_sound(), button_clip);
    EXPECT_EQ(scene_after_frame(), "");
  }
  menu->playGame();
  EXPECT_EQ(scene_after_frame(), "ModSelection");
}

TEST_F(MenusTest, TheShopShowsTheCoinsAndLeadsToTheMatchSetUp) {
  register_destinations();
  SaveData::Instance->UserCoins = 42;
  const auto open_shop = [&] {
    pb::World::BuildScope build(world);
    auto* shop = world.create_object("Shop")->add<ShopScript>();
    // The label is attached after the component is added, yet the caller reads its text without
    // running a frame. That works because the shop's start-up waits until the build scope closes.
    shop->coinsText = label("coins");
    return shop;
  };
  ShopScript* shop = open_shop();
  EXPECT_EQ(shop->coinsText->text, "42");
  shop->playGame();
  EXPECT_EQ(scene_after_frame(), "ModSelection");

  GameManager::Instance().currentmode = GameModes::FFA;
  // Changing scene takes the old scene's objects with it, so each visit opens a new shop instead
  // of reusing the earlier pointer.
  shop = open_shop();
  shop->playGame();
  EXPECT_EQ(scene_after_frame(), "PlayerSelection");
  shop = open_shop();
  shop->goBack();
  EXPECT_EQ(scene_after_frame(), "ModSelection");
  EXPECT_EQ(last_sound(), button_clip);
}

class ProgressLoaderTest : public test::FrontEndFixture {
 protected:
  /// A loader whose overlay canvas starts inactive, two levels down.
  void build(bool with_canvas = true) {
    pb::World::BuildScope build(world);
    pb::Object* root = world.create_object("Loader");
    // The loader is added before its children exist, and its canvas is still found, because its
    // start-up runs when the scope closes. Keep the whole tree inside the one scope.
    loader = root->add<ProgressSceneLoader>();
    pb::Object* holder = widget("holder", root, false);
    pb::Object* overlay = widget("Overlay", holder, false);
    if (with_canvas) overlay->add<pb::Canvas>();
    loader->rotater = widget("Spinner", overlay)->add<pb::Image>();
  }
  float spinner() const { return loader->rotater->object().get<pb::UiRect>()->rotation_degrees; }

  ProgressSceneLoader* loader = nullptr;
};

TEST_F(ProgressLoaderTest, FindsItsInactiveCanvasAndTurnsTheSpinnerClockwiseAt50DegreesASecond) {
  build();
  ASSERT_NE(loader->canvas, nullptr);
  EXPECT_EQ(loader->canvas->object().name(), "Overlay");
  // One frame is run first to give the world a frame time. The calls below are made by hand
  // between frames and each reuse that 1/60 s, so 60 of them turn 60 * 50/60 = 50 degrees.
  world.frames(1);
  for (int i = 0; i < 60; ++i) loader->updateRotation();  // one second of 1/60 s frames
  EXPECT_NEAR(loader->rotationEuler.z, -50.0f, 1e-3f);
  EXPECT_NEAR(spinner(), -50.0f, 1e-3f);
  // These 480 calls add 400 degrees to the earlier 50, and 450 - 360 leaves 90.
  for (int i = 0; i < 60 * 8; ++i) loader->updateRotation();  // 450 degrees: kept within one turn
  EXPECT_NEAR(spinner(), -90.0f, 1e-2f);
}

TEST_F(ProgressLoaderTest, LoadsTheSceneInTheBackgroundWhileTheOldOneRuns) {
  int built = 0;
  world.register_scene("Target", [&](pb::World& w) {
    ++built;
    w.create_object("target-root");
  });
  build();
  world.frames(1);
  loader->loadScene("Target");
  EXPECT_TRUE(loader->canvas->object().active_self());
  ASSERT_TRUE(loader->operation);
  // A copy of the handle is kept because the loader is destroyed with the old scene, after which
  // loader->operation can no longer be read.
  const auto operation = loader->operation;
  EXPECT_FALSE(operation->is_done());
  EXPECT_LT(spinner(), 0.0f);  // turned in the same frame
  float last = spinner();
  int frames = 0;
  // The limit of 20 frames turns a load that never finishes into a failure instead of a hang. The
  // spinner may be read only while `built` is 0, since the loader is gone once the target scene
  // has been built.
  while (built == 0 && frames < 20) {
    world.frames(1);
    ++frames;
    if (built == 0) {
      EXPECT_LT(spinner(), last);  // once a frame while the load runs
      last = spinner();
    }
  }
  EXPECT_EQ(built, 1);
  EXPECT_EQ(world.scene_name(), "Target");
  EXPECT_TRUE(operation->is_done());
  EXPECT_NE(world.find("target-root"), nullptr);
  EXPECT_EQ(world.find("Loader"), nullptr);  // the loader went with the old scene
}

TEST_F(ProgressLoaderTest, AMissingCanvasOrSceneIsLoggedAndNothingHangs) {
  build(/*with_canvas=*/false);
  EXPECT_EQ(loader->canvas, nullptr);
  // The missing canvas does not end the call early: the scene is still looked up, so both errors
  // are logged. No routine and no operation may be left over from the failed load.
  loader->loadScene("Nowhere");
  EXPECT_TRUE(logged_error("ProgressSceneLoader on 'Loader': canvas"));
  EXPECT_TRUE(logged_error("Nowhere"));
  world.frames(2);
  EXPECT_EQ(world.routine_count(), 0u);
  EXPECT_FALSE(loader->operation);
}

}  // namespace
