// The weapon selection screen: browsing, buying, the short-of-coins notice, rewarded videos and
// the start of the match through the progress loader.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Object.h"
#include "platform/services/Toast.h"
#include "screens/PlayerSelection.h"
#include "screens/ProgressSceneLoader.h"
#include "support/FrontEndFixture.h"

namespace {

// Drives a weapon selection screen through its own methods and reads the outcome back from its
// widgets, the shared save record, the save file, the recorded advertising calls and the last
// sound asked for. A test prepares the save record and the advertising state first and then calls
// build(), because the screen reads both as it opens. Notices, scene loads and videos go forward
// when the test advances the world or finishes the video, so each stage can be checked at a known
// moment.
constexpr int kWeapons = 4;

// The constructor prepares only the destinations and the sound controller. The screen is left to
// build(), so that a test can change coins, unlocks or video availability beforehand; until then
// screen and loader are null.
class PlayerSelectionTest : public test::FrontEndFixture {
 protected:
  PlayerSelectionTest() {
    register_destinations();
    make_sound_controller();
  }

  /// The screen as a scene starts it: weapon 0 on show, its buy controls hidden, play shown.
  void build(int weapons = kWeapons) {
    // Holding the scope open lets every reference below be filled in before the screen starts. The
    // bad-values test wraps this scope in another one to alter the fields even later.
    pb::World::BuildScope build(world);
    pb::Object* canvas = world.create_object("Canvas");
    canvas->add<pb::Canvas>();
    pb::Object* loader_object = world.create_object("ProgressLoader");
    loader = loader_object->add<ProgressSceneLoader>();
    pb::Object* overlay = widget("Overlay", loader_object, false);
    overlay->add<pb::Canvas>();
    loader->rotater = widget("Spinner", overlay)->add<pb::Image>();

    screen = world.create_object("PlayerSelection")->add<PlayerSelection>();
    screen->coins = label("coins", canvas);
    // The screen is given the loader's object, not the component, so it has to look the component
    // up itself.
    screen->progresLoader = loader_object;
    // Hidden from the start because weapon 0 has nothing to its left.
    screen->LeftButton = widget("Left", canvas, false);
    screen->RightButton = widget("Right", canvas);
    screen->playButton = widget("PlayGame", canvas);
    for (int i = 0; i < weapons; ++i) {
      // Index i means the same weapon in all four lists, so they must grow together. Only entry 0
      // is shown here, while the buy and price entries start the other way round, hidden for
      // weapon 0 alone.
      screen->WeaponShowcase.push_back(widget("showcase", canvas, i == 0));
      screen->guns.push_back(widget("gun", nullptr, i == 0));
      screen->BuyButton.push_back(widget("buy", canvas, i != 0));
      screen->price.push_back(widget("price", canvas, i != 0));
    }
    pb::Object* notification = widget("Notification", canvas, false);
    // An uneven colour with full alpha, so a fade that touched more than the alpha would show up
    // in the red channel.
    notification->add<pb::Image>()->colour = {0.2f, 0.3f, 0.4f, 1.0f};
    screen->Notification = notification;
    screen->notifyText = label("words", notification);
    // Starts hidden, so finding it shown proves that the screen itself offered the video.
    screen->RewardedButton = widget("showRewardedAd", canvas, false);
  }

  /// Which entries of a weapon list are shown, e.g. {true, false, false, false}.
  static std::vector<bool> shown(const std::vector<pb::Handle<pb::Object>>& list) {
    std::vector<bool> v;
    for (const auto& o : list) v.push_back(o->active_self());
    return v;
  }
  // The expected pattern for one shown entry: only(2) is {false, false, true, false}. It has
  // kWeapons entries, so i must be 0..3 and the screen must have the default number of weapons.
  static std::vector<bool> only(int i) {
    std::vector<bool> v(kWeapons, false);
    v[static_cast<std::size_t>(i)] = true;
    return v;
  }
  bool notice_shown() const { return screen->Notification->active_self(); }
  float notice_alpha() const { return screen->Notification->get<pb::Image>()->colour.a; }
  bool words_shown() const { return screen->notifyText->enabled; }
  // Looks the record up on each call because some tests replace SaveData::Instance; a reference
  // kept across that replacement could dangle.
  int& coins() { return SaveData::Instance->UserCoins; }

  // Neither pointer owns its component. A test that calls build() again has them point at the
  // newest screen and loader.
  PlayerSelection* screen = nullptr;
  ProgressSceneLoader* loader = nullptr;
};

TEST_F(PlayerSelectionTest, OpeningUsesTheStartingWeaponShowsTheCoinsAndOffersAVideoIfOneIsThere) {
  for (bool available : {true, false}) {
    SCOPED_TRACE(available);
    ads.rewarded_available = available;
    // A leftover choice from an earlier match, so the reset to weapon 0 is visible.
    GameManager::Instance().CurrentPlayer = 2;
    coins() = 1234;
    build();
    EXPECT_EQ(GameManager::Instance().CurrentPlayer, 0);
    EXPECT_EQ(screen->coins->text, "1234");
    EXPECT_EQ(screen->RewardedButton->active_self(), available);
  }
  EXPECT_FALSE(logged_error(""));
}

TEST_F(PlayerSelectionTest, BrowsingBothWaysStopsAtTheEnds) {
  build();
  for (int step = 1; step <= kWeapons; ++step) {  // the last step is one past the end
    screen->WeaponShowCase(0);
    // Steps 1 to 4 give 1, 2, 3, 3: the press past the end leaves the last weapon on show, yet it
    // still sounds.
    const int on_show = std::min(step, kWeapons - 1);
    EXPECT_EQ(screen->showcasenumber, on_show);
    EXPECT_EQ(shown(screen->WeaponShowcase), only(on_show));
    EXPECT_EQ(shown(screen->guns), only(on_show));
    EXPECT_TRUE(screen->LeftButton->active_self());
    EXPECT_EQ(screen->RightButton->active_self(), on_show < kWeapons - 1);
    EXPECT_EQ(last_sound(), button_clip);
  }
  for (int step = 1; step <= kWeapons; ++step) {
    screen->WeaponShowCase(1);
    // The way back from weapon 3 gives 2, 1, 0, 0.
    const int on_show = std::max(kWeapons - 1 - step, 0);
    EXPECT_EQ(screen->showcasenumber, on_show);
    EXPECT_EQ(shown(screen->WeaponShowcase), only(on_show));
    EXPECT_EQ(shown(screen->guns), only(on_show));
    EXPECT_TRUE(screen->RightButton->active_self());
    EXPECT_EQ(screen->LeftButton->active_self(), on_show > 0);
  }
}

TEST_F(PlayerSelectionTest, ALockedWeaponOffersItsPriceAndKeepsTheLastUnlockedOneForTheMatch) {
  SaveData::Instance->isPlayerUnlocked[2] = true;
  build();
  struct Step {
    int button;
    bool buy_shown, play_shown;
    int current_player;
  };
  // 0 → 1 (locked) → 2 (unlocked) → 3 (locked) → 3 again (at the end, still refreshed).
  for (const Step& s : {Step{0, true, false, 0}, Step{0, false, true, 2}, Step{0, true, false, 2},
                        Step{0, true, false, 2}}) {
    screen->WeaponShowCase(s.button);
    const auto i = static_cast<std::size_t>(screen->showcasenumber);
    EXPECT_EQ(screen->BuyButton[i]->active_self(), s.buy_shown) << i;
    EXPECT_EQ(screen->price[i]->active_self(), s.buy_shown) << i;
    EXPECT_EQ(screen->playButton->active_self(), s.play_shown) << i;
    // The choice follows unlocked weapons only: it stays 0 while locked weapon 1 is on show,
    // becomes 2 at weapon 2, and is still 2 when locked weapon 3 appears.
    EXPECT_EQ(GameManager::Instance().CurrentPlayer, s.current_player) << i;
  }
}

TEST_F(PlayerSelectionTest, BuyingNeedsThePriceInCoinsAndIsSavedAtOnce) {
  struct Case {
    int coins;
    bool bought;
    int coins_after;
    int on_disk;
  };
  // The price is 500, and having exactly that much is enough: 499 is refused with nothing written,
  // 500 leaves 0, and 1700 leaves 1200.
  for (const Case& c : {Case{499, false, 499, -1}, Case{500, true, 0, 0}, Case{1700, true, 1200, 1200}}) {
    SCOPED_TRACE(c.coins);
    // With the old file gone, a count of -1 from the disk proves that a refused purchase saved
    // nothing.
    std::remove(save_path().c_str());
    // The fresh record locks weapon 1 again. It has to be in place before the coins are set and
    // the screen is built, since both use the current record.
    SaveData::Instance = std::make_shared<SaveData>();
    coins() = c.coins;
    build();
    screen->WeaponShowCase(0);  // weapon 1 on show, locked
    screen->buyPlayer(2);
    EXPECT_EQ(screen->purchaseSuccess, c.bought);
    EXPECT_EQ(SaveData::Instance->isPlayerUnlocked[1], c.bought);
    EXPECT_EQ(coins(), c.coins_after);
    EXPECT_EQ(coins_on_disk(), c.on_disk);
    EXPECT_EQ(screen->coins->text, std::to_string(c.coins_after));
    EXPECT_EQ(screen->BuyButton[1]->active_self(), !c.bought);
    EXPECT_EQ(screen->price[1]->active_self(), !c.bought);
    EXPECT_EQ(screen->playButton->active_self(), c.bought);
    EXPECT_EQ(GameManager::Instance().CurrentPlayer, c.bought ? 1 : 0);
    EXPECT_EQ(last_sound(), c.bought ? purchase_clip : button_clip);
    EXPECT_EQ(notice_shown(), !c.bought);
    world.run_for(4.0);  // let a notice run out before the next case
  }
  // The bought weapon stays bought when it is shown again.
  screen->WeaponShowCase(1);
  // Going to weapon 0 and back makes the screen work out the buy controls and the match weapon
  // afresh from the unlocks.
  screen->WeaponShowCase(0);
  EXPECT_FALSE(screen->BuyButton[1]->active_self());
  EXPECT_EQ(GameManager::Instance().CurrentPlayer, 1);
}

TEST_F(PlayerSelectionTest, TheGunPacksMapToTheirWeaponsAndPrices) {
  coins() = 3000;
  build();
  // Changed after the screen has opened, so the price must be read at the moment of buying.
  screen->gunpack3Price = 1200;
  // Pack n unlocks weapon index n - 1, so packs 3 and 4 set entries 2 and 3. Weapon 0 is on show
  // throughout, so a pack need not be on show to be bought.
  screen->buyPlayer(3);
  screen->buyPlayer(4);
  EXPECT_EQ(coins(), 3000 - 1200 - 1500);
  EXPECT_EQ(SaveData::Instance->isPlayerUnlocked.items(), (std::vector<bool>{true, false, true, true}));
  EXPECT_EQ(coins_on_disk(), 300);
}

TEST_F(PlayerSelectionTest, TheShortOfCoinsNoticeBlinksItsWordsWhileItFades) {
  build();
  // A fresh record holds too few coins for pack 2, which is what starts the notice.
  screen->buyPlayer(2);
  struct Sample {
    bool panel, words;
    float alpha;
  };
  // Sampled in the middle of each 0.5 s step.
  const std::vector<Sample> expected{{true, true, 1.0f},  {true, false, 0.7f}, {true, true, 0.7f},
                                     {true, false, 0.5f}, {true, true, 0.5f},  {true, false, 0.3f},
                                     {true, false, 0.05f}};
  // Samples fall at 0.25, 0.75 and so on up to 3.25 s, away from the step edges, so a small timing
  // error cannot pick the neighbouring step. The alpha drops as the words go out and holds while
  // they are back.
  for (std::size_t step = 0; step < expected.size(); ++step) {
    world.run_for(step == 0 ? 0.25 : 0.5);
    EXPECT_EQ(notice_shown(), expected[step].panel) << step;
    EXPECT_EQ(words_shown(), expected[step].words) << step;
    EXPECT_FLOAT_EQ(notice_alpha(), expected[step].alpha) << step;
  }
  world.run_for(0.5);  // 3.75 s
  EXPECT_FALSE(notice_shown());
  // The alpha is put back once the panel is hidden, ready for the next notice to start opaque.
  EXPECT_FLOAT_EQ(notice_alpha(), 1.0f);
  EXPECT_EQ(screen->Notification->get<pb::Image>()->colour.r, 0.2f);  // only the alpha changes
}

TEST_F(PlayerSelectionTest, ASecondNoticeRunsBesideTheFirstAndDoesNotShowThePanelAgain) {
  build();
  screen->buyPlayer(2);
  world.run_for(1.0);
  // Starts 1 s into the first notice, so its steps run 1 s behind on the same panel and words.
  screen->buyPlayer(2);
  world.run_for(2.75);  // 3.75 s: the first has ended; the second is in its 0.3 step
  // The first notice hid the panel at 3.5 s. The second, now 2.75 s old, goes on changing the
  // alpha but does not bring the panel back.
  EXPECT_FALSE(notice_shown());
  EXPECT_FLOAT_EQ(notice_alpha(), 0.3f);
  world.run_for(1.0);  // 4.75 s: the second has ended
  EXPECT_FALSE(notice_shown());
  EXPECT_FLOAT_EQ(notice_alpha(), 1.0f);
  // Both notices have finished as routines, so none is left running in the world.
  EXPECT_EQ(world.routine_count(), 0u);
}

TEST_F(PlayerSelectionTest, OnlyACompletedVideoPaysBetween40And59Coins) {
  struct Case {
    bool completed;
    int forced;  // the next random draw; -1 for none
    // Whether another video is ready when this one closes, which decides if the button stays
    // shown.
    bool more_available;
    int gain;
    std::string line;
  };
  const std::vector<Case> cases{
      {true, 47, true, 47, "Closed rewarded from: Test -> Completed True"},
      {true, 59, false, 59, "Closed rewarded from: Test -> Completed True"},
      {true, 99, true, 59, "Closed rewarded from: Test -> Completed True"},  // 60 is never drawn
      {false, 40, false, 0, "Closed rewarded from: Test -> Completed False"},
  };
  // The newest on-screen note: what the break paid, or that it paid nothing.
  auto last_note = [&]() -> std::string {
    pb::Object* notes = world.find(pb::toast::kCanvasName);
    pb::Transform* lines = notes ? notes->transform().find("Lines") : nullptr;
    pb::Transform* last = nullptr;
    // Lines are kept in the order they were added, so the last sibling is the newest note. A
    // missing canvas or list leaves the walk with nothing to visit.
    for (pb::Transform* l = lines ? lines->first_child() : nullptr; l; l = l->next_sibling()) last = l;
    const pb::Text* t = last ? last->object().get_in_children<pb::Text>() : nullptr;
    return t ? t->text : "";
  };
  coins() = 100;
  build();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + " " + std::to_string(c.forced));
    std::remove(save_path().c_str());
    // Taken anew for each case because the coins carry over: 100, 147, 206, 265, and still 265
    // after the video that was closed early.
    const int before = coins();
    // Must be queued before the video finishes, because the reward is drawn at that point.
    if (c.forced >= 0) world.random().push_next(c.forced);
    screen->showRewardedAd();
    EXPECT_EQ(ads.count("ShowRewardedVideo"), 1);
    ads.calls.clear();
    // Changed between showing and closing, so the button can only match if availability is asked
    // for again on closing.
    ads.rewarded_available = c.more_available;
    ads.finish_rewarded_video(c.completed);
    EXPECT_EQ(ads.screen_lines.back(), c.line);
    EXPECT_EQ(coins(), before + c.gain);
    EXPECT_EQ(coins_on_disk(), c.completed ? coins() : -1);
    EXPECT_EQ(screen->coins->text, std::to_string(coins()));
    EXPECT_EQ(screen->RewardedButton->active_self(), c.more_available);
    EXPECT_EQ(last_note(), c.completed ? "+" + std::to_string(c.gain) + " coins" : "No reward: the break was closed early");
    // Without this, the queued 40 would be served as the first of the draws below that are meant
    // to be unforced.
    if (!c.completed) world.random().range(0, 1);  // drop the unused forced value
  }
  // Unforced draws stay in range.
  for (int i = 0; i < 10; ++i) {
    const int before = coins();
    screen->GiveReward();
    EXPECT_GE(coins() - before, 40);
    EXPECT_LE(coins() - before, 59);
  }
}

TEST_F(PlayerSelectionTest, AVideoThatClosesAfterTheScreenIsGoneChangesNothing) {
  coins() = 10;
  build();
  screen->showRewardedAd();
  screen->goBack();
  // The scene changes only when the frame ends, so this call also removes the screen before the
  // video reports back.
  EXPECT_EQ(scene_after_frame(), "ModSelection");
  ads.finish_rewarded_video(true);
  EXPECT_EQ(coins(), 10);
  EXPECT_TRUE(ads.screen_lines.empty());
}

TEST_F(PlayerSelectionTest, PlayLoadsTheMatchBehindTheLoadingOverlay) {
  build();
  world.frames(1);
  screen->PlayGame();
  EXPECT_TRUE(loader->canvas->object().active_self());
  EXPECT_TRUE(loader->operation);
  // No frame has run since PlayGame(), so the spinner's first turn comes from the call itself.
  EXPECT_LT(loader->rotater->object().get<pb::UiRect>()->rotation_degrees, 0.0f);
  // Stops as soon as the match scene arrives, so the test depends on a limit of 10 frames and not
  // on an exact loading time.
  for (int frame = 0; frame < 10 && world.scene_name() != "gameScene"; ++frame) world.frames(1);
  EXPECT_EQ(world.scene_name(), "gameScene");
}

TEST_F(PlayerSelectionTest, PlayWithNoWeaponChosenOnlySounds) {
  build();
  // Set after build(), because opening the screen resets the choice to 0.
  GameManager::Instance().CurrentPlayer = -1;
  screen->PlayGame();
  world.frames(5);
  EXPECT_EQ(world.scene_name(), "");
  EXPECT_FALSE(loader->canvas->object().active_self());
  EXPECT_EQ(last_sound(), button_clip);
}

TEST_F(PlayerSelectionTest, BadSceneValuesAreLoggedAndTheScreenCarriesOn) {
  struct Case {
    const char* what;
    // Runs while the scene is still being built, whereas act runs on the started screen.
    std::function<void(PlayerSelection&)> spoil;
    std::function<void(PlayerSelection&)> act;
    const char* error;
  };
  const std::vector<Case> cases{
      {"empty showcase", [](PlayerSelection& s) { s.WeaponShowcase.clear(); },
       [](PlayerSelection& s) {
         s.WeaponShowCase(0);
         s.WeaponShowCase(1);
       },
       "WeaponShowcase is empty"},
      {"short lists", [](PlayerSelection& s) { s.BuyButton.resize(2); s.guns.resize(1); },
       [](PlayerSelection& s) {
         // Four moves reach the end and press once beyond it, passing indices that the shortened
         // lists do not have.
         for (int i = 0; i < 4; ++i) s.WeaponShowCase(0);
         // Enough for pack 4, so the purchase goes through and reaches weapon 3, which has no buy
         // button or gun entry here.
         SaveData::Instance->UserCoins = 5000;
         s.buyPlayer(4);
       },
       "BuyButton has 2 entries but WeaponShowcase has 4"},
      {"gunpack 1", [](PlayerSelection&) {}, [](PlayerSelection& s) { s.buyPlayer(1); },
       "gunpack 1 is outside 2..4"},
      {"gunpack 5", [](PlayerSelection&) {}, [](PlayerSelection& s) { s.buyPlayer(5); },
       "gunpack 5 is outside 2..4"},
      {"negative price", [](PlayerSelection& s) { s.gunpack2Price = -100; },
       [](PlayerSelection& s) { s.buyPlayer(2); }, "gunpack2Price is negative"},
      {"no loader", [](PlayerSelection& s) { s.progresLoader.reset(); },
       [](PlayerSelection& s) { s.PlayGame(); }, "progresLoader is not set"},
      {"no labels", [](PlayerSelection& s) { s.coins.reset(); s.notifyText.reset(); },
       [](PlayerSelection& s) {
         // Too few coins leads to the notice, which needs the missing words; the reward then needs
         // the missing coin label.
         s.buyPlayer(2);
         s.GiveReward();
       },
       "coins is not set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears earlier messages, so the error must come from this case.
    log.clear();
    // Each case from no progress: a save adds to what the file holds, so the last case's purchase
    // would stay.
    std::filesystem::remove(save_path());
    SaveData::Instance = std::make_shared<SaveData>();
    {
      // The scene's values go wrong before the screen is created.
      pb::World::BuildScope scope(world);
      // The scope inside build() closes first, but the outer one is still open, so the screen has
      // not started when its values are spoiled.
      build();
      c.spoil(*screen);
    }
    c.act(*screen);
    // Longer than the 3.5 s a notice lasts, so one started by the case runs through to its end
    // with the bad values.
    world.run_for(4.0);
    EXPECT_TRUE(logged_error(c.error));
  }
  // The unknown gun packs and the negative price bought nothing.
  EXPECT_EQ(SaveData::Instance->isPlayerUnlocked.items(), (std::vector<bool>{true, false, false, false}));
}

}  // namespace
