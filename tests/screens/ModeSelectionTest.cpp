// The mode selection screen: the mode toggles, the blinking hint, and where its buttons lead.
#include <gtest/gtest.h>

#include "kit/Vesk_StoreManager.h"
#include "platform/core/Object.h"
#include "screens/ModeSelection.h"
#include "support/FrontEndFixture.h"

namespace {

// Builds the mode selection screen from bare widgets, calls its button methods directly and checks
// the mode, the hint and the scene asked for. The chosen mode lives in GameManager, which later
// scenes read, so the screen clears it on opening and tests that reuse a screen reset it by hand.
// The hint is blinked by timed routines, which are followed by running the world for exact spans
// and counting the routines left.
class ModeSelectionTest : public test::FrontEndFixture {
 protected:
  ModeSelectionTest() {
    register_destinations();
    make_sound_controller();
  }
  void build(bool with_store = true) {
    // Everything is wired inside this scope because the screen opens when the scope closes: its
    // labels must be set by then, and tests can read the result straight after build().
    pb::World::BuildScope build(world);
    if (with_store) {
      pb::Object* s = world.create_object("Store");
      store = s->add<Vesk_StoreManager>();
      store->StorePanel = widget("StorePanel", s);
      store->Coins = label("Coins", store->StorePanel.get());
    }
    pb::Object* canvas = world.create_object("Canvas");
    canvas->add<pb::Canvas>();
    screen = world.create_object("ModeSelection")->add<ModeSelection>();
    screen->coinsText = label("coins", canvas);
    // The two marks and the hint start hidden, so one that is seen later was shown by the screen.
    screen->FFASelected = widget("FFASelected", canvas, false);
    screen->WARSelected = widget("WARSelected", canvas, false);
    screen->SelectionHint = widget("SelectionHint", canvas, false);
  }
  bool hint() const { return screen->SelectionHint->active_self(); }

  ModeSelection* screen = nullptr;
  Vesk_StoreManager* store = nullptr;
};

TEST_F(ModeSelectionTest, OpeningShowsTheCoinsAndStartsWithNoMode) {
  SaveData::Instance->UserCoins = 345;
  GameManager::Instance().currentmode = GameModes::WAR;  // left from the last visit
  build();
  EXPECT_EQ(screen->coinsText->text, "345");
  EXPECT_EQ(GameManager::Instance().currentmode, GameModes::none);
  // build() never sets this field, so the screen must have found the store by itself.
  EXPECT_EQ(screen->VeskStoreManager, store);
}

TEST_F(ModeSelectionTest, TheModeButtonsAreAPairOfToggles) {
  struct Case {
    std::vector<int> taps;
    GameModes mode;
    bool ffa_shown, war_shown;
  };
  // The same button twice switches the mode off, and the other button switches over. Numbers other
  // than 1 and 2 change nothing: 2 then 7 stays at war, and 0 then -1 leaves no mode.
  const std::vector<Case> cases{
      {{1}, GameModes::FFA, true, false},       {{1, 1}, GameModes::none, false, false},
      {{1, 2}, GameModes::WAR, false, true},    {{2, 1}, GameModes::FFA, true, false},
      {{2, 2}, GameModes::none, false, false},  {{2, 7}, GameModes::WAR, false, true},
      {{0, -1}, GameModes::none, false, false},
  };
  build();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.taps));
    // One screen serves all the cases, so the mode, the flag and both marks are put back before
    // each.
    GameManager::Instance().currentmode = GameModes::none;
    screen->ModeSelected = false;
    screen->FFASelected->set_active(false);
    screen->WARSelected->set_active(false);
    for (int tap : c.taps) screen->SelectMode(tap);
    EXPECT_EQ(GameManager::Instance().currentmode, c.mode);
    EXPECT_EQ(screen->ModeSelected, c.mode != GameModes::none);
    EXPECT_EQ(screen->FFASelected->active_self(), c.ffa_shown);
    EXPECT_EQ(screen->WARSelected->active_self(), c.war_shown);
    // Holds for the ignored numbers too: a tap sounds even when it changes nothing.
    EXPECT_EQ(last_sound(), button_clip);
  }
}

TEST_F(ModeSelectionTest, PlayWithAModeGoesToWeaponSelection) {
  build();
  screen->SelectMode(2);
  screen->Playgame();
  EXPECT_EQ(scene_after_frame(), "PlayerSelection");
  EXPECT_EQ(GameManager::Instance().currentmode, GameModes::WAR);  // carried into the next scenes
}

TEST_F(ModeSelectionTest, PlayWithoutAModeBlinksTheHintThreeTimesAndStays) {
  build();
  screen->SelectMode(1);
  screen->SelectMode(1);  // off again
  screen->Playgame();
  // Shown for 0.3 s, hidden for 0.3 s, three times; sampled in the middle of each phase.
  std::vector<bool> seen;
  // The first step is half a phase and the rest are whole ones, so the samples fall at 0.15, 0.45,
  // 0.75, 1.05 and 1.35 seconds, well away from the changes at multiples of 0.3.
  for (int phase = 0; phase < 5; ++phase) {
    world.run_for(phase == 0 ? 0.15 : 0.3);
    seen.push_back(hint());
  }
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false, true}));
  world.run_for(0.2);  // 1.55 s: three flashes over 1.5 s, and the routine is over
  EXPECT_FALSE(hint());
  EXPECT_EQ(world.routine_count(), 0u);
  EXPECT_EQ(world.scene_name(), "");
}

TEST_F(ModeSelectionTest, OverlappingBlinksEachRunTheirCourseAndTheHintEndsHidden) {
  build();
  screen->Playgame();
  // At 0.45 s the first routine has the hint hidden, so seeing it right after the next call is the
  // second routine's doing.
  world.run_for(0.45);
  screen->Playgame();  // the second routine shows the hint at once
  EXPECT_TRUE(hint());
  EXPECT_EQ(world.routine_count(), 2u);
  // The first routine ends at 1.5 s. The second began at 0.45 s, so at 1.75 s it is 1.3 s old,
  // inside its last flash from 1.2 to 1.5, and it ends at 1.95 s.
  world.run_for(1.3);  // 1.75 s: the first has ended, the second is in its third flash
  EXPECT_EQ(world.routine_count(), 1u);
  EXPECT_TRUE(hint());
  world.run_for(0.3);  // 2.05 s: both ended
  EXPECT_EQ(world.routine_count(), 0u);
  EXPECT_FALSE(hint());
}

TEST_F(ModeSelectionTest, HomeAndShop) {
  build();
  // Neither 0 nor 1, so a store that stopped time and one that reset it to normal would both be
  // noticed.
  world.time().set_time_scale(0.5f);
  screen->Shop();
  EXPECT_TRUE(store->StorePanel->active_self());
  EXPECT_EQ(world.time().time_scale(), 0.5f);  // the store does not stop time here
  screen->gotohome();
  EXPECT_EQ(scene_after_frame(), "MainMenu");
}

TEST_F(ModeSelectionTest, TheCoinLabelFollowsAPurchaseInTheStore) {
  SaveData::Instance->UserCoins = 615;
  build();
  VirtualItem item;
  item.Name = "Paint Refill";
  item.Identifier = "paint_refill";
  item.Price = 100;
  store->VirtualItems.push_back(item);
  world.frames(1);
  screen->Shop();
  // Queuing has to come first, as it settles which item the confirmation is for. The confirmation
  // is then called with the button's label, as the dialog would do, and 615 - 100 leaves 515.
  store->QueuePurchaseVirtualItem(0);
  store->ConfirmItemPurchase("Purchase");
  world.frames(1);
  EXPECT_EQ(SaveData::Instance->UserCoins, 515);
  EXPECT_EQ(screen->coinsText->text, "515");
}

TEST_F(ModeSelectionTest, MissingStoreAndHintAreLoggedAndTheScreenCarriesOn) {
  build(/*with_store=*/false);
  // Drops the reference after the screen has opened, so the check for it must happen when the hint
  // is used.
  screen->SelectionHint.reset();
  screen->Shop();
  EXPECT_TRUE(logged_error("ModeSelection on 'ModeSelection': VeskStoreManager is not set"));
  screen->Playgame();
  EXPECT_TRUE(logged_error("SelectionHint is not set"));
  world.frames(1);
  // With no hint to blink, no routine may be left running.
  EXPECT_EQ(world.routine_count(), 0u);
}

}  // namespace
