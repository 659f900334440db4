// The kit main menu: consent, advertising by visit, play requests, share, rate, links, reset.
#include <gtest/gtest.h>

#include "kit/KitFixture.h"
#include "kit/Vesk_MainMenu.h"
#include "platform/core/Object.h"
#include "progress/SaveLoadManager.h"

namespace {

// Fixture whose constructor only registers a scene builder; the menu itself is made anew by each
// visit(), which also repoints menu. A test then calls the menu's methods and reads what the
// recording services kept: ads, fade, share, dialogs, rating, browser and quit. GameManager and
// SaveData hold the state that carries over from one visit to the next within a test.
class VeskMainMenuTest : public test::KitFixture {
 protected:
  VeskMainMenuTest() {
    // The builder runs at load time, not here, so it reads loading_screen as it stands at each
    // visit(). A test that wants the loading screen must set the flag first.
    world.register_scene("MainMenu", [this](pb::World& w) {
      pb::Object* root = w.create_object("Menu");
      pb::Object* settings = w.create_object("SettingsPanel", &root->transform());
      pb::Object* privacy = w.create_object("PrivacyPanel", &root->transform());
      // The panel starts hidden, so a test that finds it showing knows the menu opened it.
      privacy->set_active(false);
      menu = root->add<Vesk_MainMenu>();
      menu->NextScene = Scenes::ModSelection;
      menu->SurvivalModeScene = Scenes::gameScene;
      menu->EnableLoadingScreen = loading_screen;
      menu->ShareMessage = "Come and play!";
      menu->SettingsScreen = settings;
      menu->PrivacyScreen = privacy;
    });
  }
  // Loads the scene at once and runs one frame, so the menu's start-up work is done before the
  // test looks. Until the first call menu is null and privacy() must not be used.
  void visit() {
    world.load_scene_now("MainMenu");
    world.frames(1);
  }
  pb::Object& privacy() { return *menu->PrivacyScreen; }

  Vesk_MainMenu* menu = nullptr;
  bool loading_screen = false;
};

// The counts are running totals: 0 after the first visit and 1 after the second mean that the
// first visit asked for nothing and the second asked once for each kind.
TEST_F(VeskMainMenuTest, NoAdvertisingOnTheFirstVisitOfARunBannerAndInterstitialOnTheNext) {
  visit();
  EXPECT_EQ(ads.count("ShowBanner"), 0);
  EXPECT_EQ(ads.count("ShowInterstitial"), 0);
  EXPECT_FALSE(GameManager::Instance().FirstLaunch);
  // The builder leaves this panel switched on, so the menu must have hidden it.
  EXPECT_FALSE(menu->SettingsScreen->active_self());
  visit();
  EXPECT_EQ(ads.count("ShowBanner"), 1);
  EXPECT_EQ(ads.count("ShowInterstitial"), 1);
}

TEST_F(VeskMainMenuTest, TheConsentPanelShowsUntilAgreedAndNotOnceAChoiceIsRecorded) {
  visit();
  EXPECT_TRUE(privacy().active_self());
  menu->IAgree();
  EXPECT_FALSE(privacy().active_self());
  EXPECT_EQ(ads.count("SetUserConsent(true)"), 1);
  // The second visit builds a new panel, so the hidden state cannot be left over from IAgree();
  // the menu has to find the recorded choice and leave the panel closed.
  visit();
  EXPECT_FALSE(privacy().active_self());
}

// Both taps come without a frame between them. The second must neither add another fade and load
// nor overwrite the mode that the first one set.
TEST_F(VeskMainMenuTest, TwoQuickPlayTapsStartOneSceneChangeWithTheFirstMode) {
  visit();
  menu->PlaySurvivalMode();
  menu->PlayLevelsMode();
  // The whole list is compared, order included, so a second request would show up as extra entries
  // after FadeOut.
  EXPECT_EQ(fade.calls, (std::vector<std::string>{"FadeIn(0.5)", "LoadScene(gameScene)", "FadeOut(0.5)"}));
  EXPECT_EQ(GameManager::Instance().CurrentGameMode, GameMode::SurvivalMode);
  EXPECT_EQ(GameManager::Instance().SessionStartScene, Scenes::MainMenu);
}

TEST_F(VeskMainMenuTest, WithTheLoadingScreenTheDestinationIsHandedOver) {
  // Set before visit(), because the builder copies the flag into the menu when the scene loads.
  loading_screen = true;
  visit();
  menu->PlaySurvivalMode();
  // The real destination waits in GameManager while the fade goes to LoadingScreen, so the two
  // expectations together show both halves of the handover.
  EXPECT_EQ(GameManager::Instance().NextSceneToLoad, Scenes::gameScene);
  EXPECT_EQ(fade.scenes(), std::vector<std::string>{"LoadingScreen"});
}

TEST_F(VeskMainMenuTest, ABadDestinationIsReportedAndTheMenuStaysUsable) {
  visit();
  // The cast puts a number in the field that no scene has, as a badly filled scene could.
  menu->NextScene = static_cast<Scenes>(-3);
  pb::LogCapture log;
  menu->PlayLevelsMode();
  EXPECT_TRUE(log.contains("Vesk_MainMenu on 'Menu': NextScene is -3, which names no scene"));
  // The refused request must not use up the one scene change a visit allows. PlaySurvivalMode()
  // takes its target from SurvivalModeScene, which is still good, and so goes through.
  EXPECT_TRUE(fade.calls.empty());
  menu->PlaySurvivalMode();
  EXPECT_EQ(fade.scenes(), std::vector<std::string>{"gameScene"});
}

TEST_F(VeskMainMenuTest, ShareTextAndAddressByDevice) {
  set_settings(R"({"type": "Vesk_Settings", "AndroidBrand": "Brand1"})");
  // Fills the store addresses from the brand just set. Without it the Amazon address expected
  // below, "something" for Brand1, would not be there.
  Vesk_Settings::InitializeMaster();
  device.product = "Paintball Arena";
  visit();
  // The model changes between the two shares with no new visit, so the menu has to test the device
  // at each call.
  device.model = "Amazon Fire HD";
  menu->ShareGame();
  device.model = "Pixel 8";
  menu->ShareGame();
  // An ASSERT, since the lines below index both entries.
  ASSERT_EQ(share.shared.size(), 2u);
  EXPECT_TRUE(share.popover_anchored);
  EXPECT_EQ(share.shared[0].text, "Paintball Arena - Amazon AppStore\nCome and play!");
  EXPECT_EQ(share.shared[0].url, "something");
  EXPECT_EQ(share.shared[1].text, "Paintball Arena - Google Play Store\nCome and play!");
  EXPECT_EQ(share.shared[1].url, Vesk_Settings::Instance().GoogleRateusURL);
}

// The closed share comes first and must leave the dialog list empty, so the single dialog counted
// later can only belong to the completed one.
TEST_F(VeskMainMenuTest, OnlyAShareThatWasNotClosedIsThanked) {
  visit();
  menu->ShareGame();
  share.finish(pb::ShareResult::Closed);
  EXPECT_TRUE(dialogs.shown.empty());
  menu->ShareGame();
  share.finish(pb::ShareResult::Completed);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "Share Successfull");
  EXPECT_EQ(dialogs.shown[0].message, "Thank you for sharing our game.");
  EXPECT_EQ(dialogs.shown[0].buttons, std::vector<std::string>{"Ok"});
}

TEST_F(VeskMainMenuTest, RateMoreGamesPrivacyAndExitReachTheirServices) {
  set_settings(R"({"type": "Vesk_Settings", "AndroidBrand": "Brand3"})");
  Vesk_Settings::InitializeMaster();
  visit();
  // The fixture's own device model is not an Amazon one here, so this goes to the rating service.
  // Once the model names Amazon, the same call opens a store page instead.
  menu->RateGame();
  EXPECT_EQ(rating.requests, 1);
  device.model = "AMAZON tablet";
  menu->RateGame();
  menu->OpenMoreGames();
  menu->OpenPrivacyURL();
  // The order tells which call opened what: the second RateGame(), then OpenMoreGames(), then
  // OpenPrivacyURL(). The first RateGame() left no entry.
  EXPECT_EQ(browser.opened, (std::vector<std::string>{"something3", Vesk_Settings::kMoreGamesTalvo,
                                                      Vesk_MainMenu::kPrivacyPolicyURL}));
  menu->OpenSettingsScreen();
  EXPECT_TRUE(menu->SettingsScreen->active_self());
  menu->CloseSettingsScreen();
  EXPECT_FALSE(menu->SettingsScreen->active_self());
  menu->ExitGame();
  EXPECT_EQ(quit.requests, 1);
}

// Cancel and Reset are both tried on the same progress, so the test shows that asking alone
// changes nothing and that confirming clears memory and file together.
TEST_F(VeskMainMenuTest, ResetAsksFirstAndThenLeavesDefaultsInMemoryAndOnDisk) {
  visit();
  SaveData::Instance->UserCoins = 900;
  SaveData::Instance->LevelUnlocked = 4;
  // Puts the 900 coins in the save file, so a reset that only touched memory would be caught when
  // the file is read back.
  SaveLoadManager::SaveGame();

  menu->AskResetGame();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, Vesk_MainMenu::kResetTitle);
  EXPECT_EQ(dialogs.shown[0].buttons, (std::vector<std::string>{"Reset", "Cancel"}));
  dialogs.press("Cancel");
  EXPECT_EQ(SaveData::Instance->UserCoins, 900);

  menu->AskResetGame();
  dialogs.press("Reset");
  EXPECT_EQ(SaveData::Instance->UserCoins, 0);
  EXPECT_EQ(SaveData::Instance->LevelUnlocked, 1);
  // Memory gets a fresh object with 5 coins, a value neither the old progress nor the defaults
  // hold. Reading 0 after LoadGame() therefore proves the file supplied it: 5 would mean nothing
  // was loaded, 900 that the reset was never saved.
  SaveData::Instance = std::make_shared<SaveData>();
  SaveData::Instance->UserCoins = 5;
  SaveLoadManager::LoadGame();  // what is on disk
  EXPECT_EQ(SaveData::Instance->UserCoins, 0);
  EXPECT_EQ(SaveData::Instance->LevelUnlocked, 1);
}

}  // namespace
