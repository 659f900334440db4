// The game's screens walked as a player walks them, through clicks on buttons by their object
// names: the composed scenes, their behaviours and the match, in one world.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kit/Vesk_StoreManager.h"
#include "match/GameHandler.h"
#include "platform/input/SettingsStore.h"
#include "platform/services/Dialogs.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/UiNavigation.h"
#include "progress/SaveLoadManager.h"
#include "scenes/FrontEnd.h"
#include "scenes/GameScene.h"
#include "scenes/SettingsPanel.h"
#include "support/GameWorld.h"

namespace {

// Walks the composed game through named buttons and checks where it lands: scene name, time scale,
// save record and the coins written to disk. The helpers chain, with launch_with_coins leaving the
// main menu open, to_weapons starting there and leaving weapon selection open, and into_match
// starting there and leaving a match past its countdown. A click that changes scene is followed by
// seconds(), because the new scene's buttons exist only after the world has run. An ASSERT inside
// a helper leaves that helper alone, so the calling test goes on after the failure.
class FrontEndFlowTest : public test::GameWorldFixture {
 protected:
  FrontEndFlowTest() {
    pb::set_dialogs(&dialogs);
    scenes::LoadMatchArena(arena_error);
  }
  // The recorder is registered by address, and this body runs before the members are destroyed, so
  // the pointer is cleared while `dialogs` still exists.
  ~FrontEndFlowTest() override { pb::set_dialogs(nullptr); }

  // Clicks the reachable button on the object `name`, as a person would; fails the test if a
  // person could not.
  void click(const std::string& name) {
    // Several objects may share a name, such as a copy in a closed panel, so a match that is
    // inactive or out of reach is passed over and the search goes on. The first reachable one
    // wins, and the loop is left at once because the click may change the world being walked.
    // Reach is judged for a 1280x720 window.
    for (pb::Object* o : world.objects()) {
      if (!o || o->name() != name || !o->active_in_hierarchy()) continue;
      if (pb::Button* b = o->get<pb::Button>(); b && pb::ui::is_reachable(world, {1280, 720}, *b)) {
        b->click();
        return;
      }
    }
    // A non-fatal failure: the test runs on, so later failures may merely follow from this missed
    // click.
    ADD_FAILURE() << "no reachable button " << name << " in " << world.scene_name();
  }
  void seconds(double s) { world.run_for(s); }
  // Reads the save file instead of SaveData::Instance, so a balance changed in memory but never
  // saved is noticed. A file that cannot be read gives -1, which no test expects; malformed JSON
  // or a missing UserCoins throws and fails the test.
  int coins_on_disk() const {
    std::string error;
    const auto text = pb::files().read_all(save_path(), 1 << 20, error);
    return text ? nlohmann::json::parse(*text).at("UserCoins").get<int>() : -1;
  }
  void launch_with_coins(int coins) {
    SaveData::Instance->UserCoins = coins;
    // The balance has to be on disk before the splash starts, so that the launch finds an existing
    // save with these coins. The 2.1 seconds that follow just outlast the two-second splash.
    SaveLoadManager::SaveGame();
    world.load_scene_now("SplashScreen");
    seconds(2.1);
    ASSERT_EQ(world.scene_name(), "MainMenu");
  }
  // Main menu to weapon selection with `mode` (1 or 2) chosen.
  void to_weapons(int mode) {
    click("playGame");
    seconds(0.1);
    // The mode buttons are toggles and the screen opens with no mode, so one click chooses; a
    // second click on the same button would clear the choice and Playgame would not leave the
    // screen.
    click("SelectMode(" + std::to_string(mode) + ")");
    click("Playgame");
    seconds(0.1);
    ASSERT_EQ(world.scene_name(), "PlayerSelection");
  }
  void into_match() {
    click("PlayGame");
    // Half a second covers the change to the match scene. The further six seconds run past the
    // countdown and into the match, and the war test's clock check depends on their length.
    seconds(0.5);
    ASSERT_EQ(world.scene_name(), "gameScene");
    seconds(6.0);  // the start countdown
  }

  std::string arena_error;
  pb::RecordingDialogs dialogs;
};

TEST_F(FrontEndFlowTest, ANewPlayerReachesTheMainMenuTwoSecondsAfterLaunchWithASaveFile) {
  world.load_scene_now("SplashScreen");
  seconds(1.9);
  EXPECT_EQ(world.scene_name(), "SplashScreen");
  seconds(0.2);
  EXPECT_EQ(world.scene_name(), "MainMenu");
  // Zero proves two things here, since coins_on_disk() would give -1 if there were no file.
  EXPECT_EQ(coins_on_disk(), 0) << "the splash created the save file";
}

TEST_F(FrontEndFlowTest, TheBotsRowOfTheSettingsStepsThroughTheFiveLevelsRound) {
  // The settings store outlives this test and the clicks write to it, so its values are kept here
  // and put back at the end.
  const pb::InputSettings before = pb::settings_store().current();
  GameManager::Instance().BotDifficulty = "Normal";
  // The panel is built alone on a canvas and registered as a scene, so the row is tested without a
  // menu or a match around it.
  world.register_scene("panel", [](pb::World& w) {
    pb::Object* canvas = w.create_object("Canvas");
    canvas->add<pb::Canvas>();
    canvas->add<pb::UiRect>();
    scenes::BuildSettingsPanel(w, &canvas->transform())->set_active(true);
  });
  world.load_scene_now("panel");
  world.frames(1);
  std::vector<std::string> shown;
  for (int i = 0; i < 5; ++i) {
    click("Difficulty");
    world.frames(1);
    shown.push_back(GameManager::Instance().BotDifficulty);
    EXPECT_EQ(pb::settings_store().current().bot_difficulty, shown.back()) << "kept for the next run";
    // Looked up afresh on every pass and reset to null, so a row that vanished after a click fails
    // the ASSERT instead of leaving an old label to be compared.
    const pb::Text* value = nullptr;
    for (pb::Object* o : world.objects())
      if (o && o->name() == "Difficulty" && o->active_in_hierarchy()) value = o->get_in_children<pb::Text>();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text, shown.back());
  }
  // Five clicks from Normal go up to Hard and Expert, wrap to Novice, and come back through Easy
  // to Normal, so both the order and the wrap are covered.
  EXPECT_EQ(shown, (std::vector<std::string>{"Hard", "Expert", "Novice", "Easy", "Normal"}));
  pb::settings_store().set(before);
}

// Coins that change under a screen (the store, a reward, another screen's purchase) show on its
// badge the next frame, whichever screen it is and whether or not its behaviour writes the badge.
TEST_F(FrontEndFlowTest, EveryCoinBadgeFollowsTheSavedCoinsTheNextFrame) {
  struct Case {
    scenes::FrontEnd front_end;
    const char* scene;
  };
  // MainMenu appears twice because both front ends have a scene of that name; which one is built
  // depends on the SetFrontEnd call made before the load.
  const Case cases[] = {{scenes::FrontEnd::Game, "MainMenu"},        {scenes::FrontEnd::Game, "ModSelection"},
                        {scenes::FrontEnd::Game, "PlayerSelection"}, {scenes::FrontEnd::Game, "Shop"},
                        {scenes::FrontEnd::Kit, "MainMenu"},         {scenes::FrontEnd::Kit, "LevelSelection"},
                        {scenes::FrontEnd::Kit, "CharacterSelection"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + (c.front_end == scenes::FrontEnd::Kit ? " (kit)" : ""));
    scenes::SetFrontEnd(c.front_end);
    SaveData::Instance->UserCoins = 120;
    world.load_scene_now(c.scene);
    world.frames(1);
    // Written straight into the save record, with no store or screen told of it. A badge filled in
    // just once at opening would still read 120.
    SaveData::Instance->UserCoins = 345;
    world.frames(1);
    const pb::Text* badge = nullptr;
    for (pb::Object* o : world.objects())
      if (o && o->name() == "Coins" && o->parent() && o->parent()->name() == "CoinBadge") badge = o->get<pb::Text>();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text, "345");
  }
  // Leaves the game's own front end selected for the tests that run after this one.
  scenes::SetFrontEnd(scenes::FrontEnd::Game);
}

TEST_F(FrontEndFlowTest, BuyingTheSecondGunNeedsItsFullPriceAndItsCoinsReachTheDisk) {
  // One coin short of the price of 500, the closest balance that must still be refused.
  launch_with_coins(499);
  to_weapons(2);
  // The argument is a direction, not a gun: 0 steps on from the first gun to the second, and 1
  // steps back. buyPlayer counts guns from one, while isPlayerUnlocked and CurrentPlayer count
  // from zero, so buyPlayer(2) concerns index 1.
  click("WeaponShowCase(0)");
  click("buyPlayer(2)");
  EXPECT_TRUE(world.find("Notification")) << "short of coins";
  EXPECT_FALSE(SaveData::Instance->isPlayerUnlocked[1]);
  EXPECT_EQ(coins_on_disk(), 499);
  click("WeaponShowCase(1)");
  click("WeaponShowCase(0)");
  EXPECT_EQ(world.find("PlayGame"), nullptr) << "a locked gun cannot be played";
  // Gives the notice raised by the refused purchase time to go before the next buttons are
  // clicked.
  seconds(4.0);

  // One completed sponsored break later the player has 500 or more; a skipped one pays nothing.
  world.random().push_next(40);  // the smallest reward
  click("showRewardedAd");
  ads.finish_rewarded_video(false);
  EXPECT_EQ(coins_on_disk(), 499);
  // The reward of 40 queued above is still waiting after the skipped break, so this one pays it:
  // 499 + 40 = 539. The gun then costs 500 and leaves 39.
  click("showRewardedAd");
  ads.finish_rewarded_video(true);
  EXPECT_EQ(coins_on_disk(), 539);
  click("buyPlayer(2)");
  EXPECT_EQ(coins_on_disk(), 39);
  EXPECT_TRUE(SaveData::Instance->isPlayerUnlocked[1]);
  EXPECT_EQ(GameManager::Instance().CurrentPlayer, 1);

  // The match is war with the Hornet.
  into_match();
  EXPECT_EQ(GameManager::Instance().currentmode, GameModes::WAR);
  // War lasts 240 seconds and into_match() ends with one of them gone, so 239 is left. A change to
  // the waits in into_match() changes this number.
  EXPECT_EQ(GameHandler::Instance()->MatchTimeSec, 240 - 1) << "a second into war";
}

TEST_F(FrontEndFlowTest, HomeFromThePauseAndEndPanelsStopsTheMatchAndASecondMatchFollows) {
  launch_with_coins(0);
  to_weapons(1);
  into_match();
  click("gamePause");
  EXPECT_EQ(world.time().time_scale(), 0.0f);
  // Time scale is 0 here, so the way home must work without any scaled time passing. The checks
  // below then show that leaving also puts the scale back to 1 and removes the match.
  click("gotoHome");
  seconds(0.1);
  EXPECT_EQ(world.scene_name(), "MainMenu");
  EXPECT_EQ(world.time().time_scale(), 1.0f);
  EXPECT_EQ(GameHandler::Instance(), nullptr) << "the match is gone";

  to_weapons(1);
  into_match();
  // Ends the match directly instead of playing it out; what is under test is the end panel and the
  // way home from it, with time almost stopped.
  GameHandler::Instance()->gamelose();
  EXPECT_FLOAT_EQ(world.time().time_scale(), 0.001f);
  click("gotoHome");
  seconds(0.1);
  EXPECT_EQ(world.scene_name(), "MainMenu");
  EXPECT_EQ(world.time().time_scale(), 1.0f) << "the menu runs at normal speed after a match";
}

TEST_F(FrontEndFlowTest, TheStoreAsksAndConfirmsAndTakesCoinsOnlyOnPurchase) {
  // 150 coins pay for one item at 100 and leave 50, which is too little for the second purchase
  // below.
  launch_with_coins(150);
  click("playGame");
  seconds(0.1);
  click("Shop");
  click("QueuePurchaseVirtualItem(0)");
  // Fatal, because back() on an empty list would be undefined behaviour.
  ASSERT_FALSE(dialogs.shown.empty());
  EXPECT_EQ(dialogs.shown.back().title, "Confirm your purchase");
  EXPECT_EQ(dialogs.shown.back().message, "Do you want to buy One Hundred Bullets for 100 Coins?");
  dialogs.press("Cancel");
  EXPECT_EQ(coins_on_disk(), 150);
  click("QueuePurchaseVirtualItem(0)");
  dialogs.press("Purchase");
  EXPECT_EQ(coins_on_disk(), 50);
  EXPECT_EQ(dialogs.shown.back().title, "Item Purchased");
  // No button is pressed after this click: an item that cannot be afforded is refused at once,
  // without the confirmation question.
  click("QueuePurchaseVirtualItem(1)");
  EXPECT_EQ(dialogs.shown.back().title, "Purchase Failed");
  EXPECT_EQ(coins_on_disk(), 50);
  click("CloseStore");
  EXPECT_EQ(world.time().time_scale(), 1.0f);
}

}  // namespace
