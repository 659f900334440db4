// Kit character selection: the unlock list, locks by level and coins, browsing, purchases, play.
#include <gtest/gtest.h>

#include <filesystem>

#include "kit/KitFixture.h"
#include "kit/Vesk_PlayerSelection.h"
#include "platform/core/Object.h"
#include "progress/SaveLoadManager.h"

namespace {

using Player = Vesk_PlayerSelection::PlayerAttributes;

// Price and level default to 0, so a call names just the figures its lock type needs. A test that
// wants other attributes changes the returned Player before it is handed to open().
Player character(const char* name, ItemPurchaseTypes type, int price = 0, int level = 0) {
  Player p;
  p.PlayerName = name;
  p.PlayerInfo = std::string(name) + " is locked";
  // Two values for the two bars that open() builds. A bar shows the value divided by 100, so 80
  // becomes a fill of 0.8.
  p.Attributes = {80, 40};
  p.PurchaseType = type;
  p.VirtualItemPrice = price;
  p.LevelRequired = level;
  return p;
}

// The constructor sets the kit settings and initialises the session, but builds no screen. A test
// can therefore change the save record or the settings first and then call open(), which sets
// `screen`; until then `screen` is null.
class VeskPlayerSelectionTest : public test::KitFixture {
 protected:
  VeskPlayerSelectionTest() {
    set_settings(R"({"type": "Vesk_Settings", "fadeDuration": 0.5, "enablePlayerLocking": true})");
    GameManager::Instance().InitializeGame();
  }
  // Builds the screen in a scene of its own, loads it at once and runs one frame, so its start-up
  // work is done when this returns. It may be called again within a test; `screen` then points to
  // the newest screen.
  void open(std::vector<Player> players) {
    // The builder is kept by the world under the scene name, so it holds its own copy of the list
    // instead of a reference to a parameter that ends with open().
    world.register_scene("PlayerSelection", [this, players](pb::World& w) {
      pb::Object* root = w.create_object("Selection");
      auto widget = [&](const char* name) { return w.create_object(name, &root->transform()); };
      screen = root->add<Vesk_PlayerSelection>();
      auto& ui = screen->SelectionUI;
      ui.PlayerName = widget("Name")->add<pb::Text>();
      pb::Object* info = widget("Info");
      ui.PlayerInfoObject = info;
      ui.PlayerInfoText = info->add<pb::Text>();
      ui.CoinsAmount = widget("Coins")->add<pb::Text>();
      // The button and the price text sit on one object, so whatever hides that object hides both,
      // and buy_shown() needs to look at one flag.
      pb::Object* buy = widget("PurchasePlayer");
      ui.PurchaseButton = buy->add<pb::Button>();
      ui.PurchaseAmount = buy->add<pb::Text>();
      ui.AtrributeFillBars = {widget("Bar0")->add<pb::Image>(), widget("Bar1")->add<pb::Image>()};
      ui.PlayLevel = widget("NextButton")->add<pb::Button>();
      ui.NextPlayer = widget("SelectNext")->add<pb::Button>();
      ui.PreviousPlayer = widget("SelectPrevious")->add<pb::Button>();
      screen->Players = players;
      // The models go into the screen's own list, not the captured one, which is const inside this
      // lambda. Each character needs an object of its own, as the browsing test checks which of
      // them is active.
      for (auto& p : screen->Players) p.PlayerObject = widget(p.PlayerName.c_str());
      screen->NextScene = Scenes::gameScene;
      screen->PreviousScene = Scenes::ModSelection;
    });
    world.load_scene_now("PlayerSelection");
    world.frames(1);
  }
  // Goes through SaveData::Instance on each call, because a test may replace the record. A
  // reference kept from before such a replacement would not show the new list.
  const std::vector<bool>& flags() { return SaveData::Instance->isPlayerUnlocked.items(); }
  bool playable() { return screen->SelectionUI.PlayLevel->interactable; }
  bool buy_shown() { return screen->SelectionUI.PurchaseButton->object().active_self(); }

  Vesk_PlayerSelection* screen = nullptr;
};

// Opening the screen lengthens a short list with false, apart from the first character of an empty
// list, who starts unlocked. Saved flags stay as they are: {true, true} with four characters gains
// two false entries, while five flags with three characters remain five, and a first flag saved as
// false is not turned on.
TEST_F(VeskPlayerSelectionTest, TheUnlockListIsReconciledWithTheCharactersAndSaved) {
  struct Case {
    std::vector<bool> before;
    std::size_t characters;
    std::vector<bool> after;
  };
  const Case cases[] = {
      {{}, 3, {true, false, false}},
      {{true, true}, 4, {true, true, false, false}},
      {{false, true, true, false, true}, 3, {false, true, true, false, true}},
  };
  for (const auto& c : cases) {
    // A list as a fresh file would hold it: saving adds to what a file holds, so none is left.
    std::filesystem::remove(dir.file("SaveFile.json"));
    // Must be set before open(), since the lists are reconciled while the screen starts.
    SaveData::Instance->isPlayerUnlocked = BoolList(c.before);
    std::vector<Player> players;
    for (std::size_t i = 0; i < c.characters; ++i) players.push_back(character("P", ItemPurchaseTypes::VirtualItem, 10));
    open(players);
    EXPECT_EQ(flags(), c.after);
    // Neither settings text in this test gives maxPlayers, so this number comes from the screen's
    // character count.
    EXPECT_EQ(Vesk_Settings::GetMaxPlayers(), static_cast<int>(c.characters));
    // A blank record takes the place of the one in memory, so matching flags after LoadGame() can
    // only have come from the file.
    SaveData::Instance = std::make_shared<SaveData>();
    SaveLoadManager::LoadGame();
    EXPECT_EQ(flags(), c.after);  // written to the save file
  }
}

TEST_F(VeskPlayerSelectionTest, ALevelBasedCharacterOpensAtItsLevel) {
  open({character("Scout", ItemPurchaseTypes::None), character("Vet", ItemPurchaseTypes::LevelBased, 0, 5)});
  // The two sides of the limit: with 4 the character that needs level 5 stays locked, with 5 it
  // opens.
  for (int unlocked : {4, 5}) {
    SaveData::Instance->LevelUnlocked = unlocked;
    screen->currentPlayer = 1;
    // Called directly to redraw the second character, because the index and the level were changed
    // behind the screen's back.
    screen->GetPlayerInfo();
    EXPECT_EQ(playable(), unlocked >= 5) << unlocked;
    EXPECT_EQ(screen->SelectionUI.PlayerInfoObject->active_self(), unlocked < 5);
    // Holds in both rounds: a level lock offers no purchase, even while the character is closed.
    EXPECT_FALSE(buy_shown());
  }
}

TEST_F(VeskPlayerSelectionTest, BrowsingShowsOneModelAndItsBarsAndStaysInsideTheList) {
  std::vector<Player> players = {character("A", ItemPurchaseTypes::None), character("B", ItemPurchaseTypes::None),
                                 character("C", ItemPurchaseTypes::None)};
  // Different from the 80 and 40 of the others, so the fills of 0.1 and 1.0 below prove that the
  // bars were redrawn for this character.
  players[2].Attributes = {10, 100};
  open(players);
  EXPECT_FALSE(screen->SelectionUI.PreviousPlayer->interactable);
  // Two steps lead from index 0 to index 2, the last one, where the next button goes off.
  screen->SelectNext();
  screen->SelectNext();
  EXPECT_FALSE(screen->SelectionUI.NextPlayer->interactable);
  EXPECT_TRUE(screen->SelectionUI.PreviousPlayer->interactable);
  EXPECT_EQ(screen->SelectionUI.PlayerName->text, "C");
  EXPECT_FALSE(screen->Players[0].PlayerObject->active_self());
  EXPECT_TRUE(screen->Players[2].PlayerObject->active_self());
  EXPECT_FLOAT_EQ(screen->SelectionUI.AtrributeFillBars[0]->fill_amount(), 0.1f);
  EXPECT_FLOAT_EQ(screen->SelectionUI.AtrributeFillBars[1]->fill_amount(), 1.0f);

  // The first press picks the character and starts the fade. The second press and the Back press
  // must not start another, hence one scene in the list. CurrentPlayer counts from 1, so index 2
  // is stored as 3.
  screen->NextButton();
  screen->NextButton();
  screen->BackButton();
  EXPECT_EQ(GameManager::Instance().CurrentPlayer, 3);
  EXPECT_EQ(fade.scenes(), std::vector<std::string>{"gameScene"});
}

TEST_F(VeskPlayerSelectionTest, WithOneCharacterBothBrowseButtonsAreOff) {
  open({character("Solo", ItemPurchaseTypes::None)});
  EXPECT_FALSE(screen->SelectionUI.PreviousPlayer->interactable);
  EXPECT_FALSE(screen->SelectionUI.NextPlayer->interactable);
}

TEST_F(VeskPlayerSelectionTest, BarsThatDoNotMatchTheAttributesAreLeftAndReported) {
  std::vector<Player> players = {character("A", ItemPurchaseTypes::None), character("B", ItemPurchaseTypes::None)};
  players[1].Attributes = {50};
  open(players);
  // Opened after the screen, so the message it finds comes from the step to the second character.
  pb::LogCapture log;
  screen->SelectNext();
  EXPECT_TRUE(log.contains("Quanitity of UI attribute fillbars and Player # 2 atrributes do not match !"));
  // The bar still holds the first character's 80. With one attribute for two bars none is redrawn,
  // so the 50 does not appear.
  EXPECT_FLOAT_EQ(screen->SelectionUI.AtrributeFillBars[0]->fill_amount(), 0.8f);
}

TEST_F(VeskPlayerSelectionTest, BuyingWithTooFewAndWithExactlyThePrice) {
  open({character("Scout", ItemPurchaseTypes::None), character("Ace", ItemPurchaseTypes::VirtualItem, 300)});
  screen->SelectNext();
  EXPECT_TRUE(buy_shown());
  EXPECT_EQ(screen->SelectionUI.PurchaseAmount->text, "300");
  EXPECT_FALSE(playable());

  // One coin short of the price: the purchase is refused with a dialog, and neither the coins nor
  // the flag changes.
  SaveData::Instance->UserCoins = 299;
  screen->PurchasePlayer();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "Purchase Failed");
  EXPECT_EQ(dialogs.shown[0].message, " You need 300 coins to buy this item.");
  EXPECT_EQ(dialogs.shown[0].buttons, std::vector<std::string>{"Ok"});
  EXPECT_EQ(SaveData::Instance->UserCoins, 299);
  EXPECT_FALSE(flags()[1]);

  // Exactly the price is enough, and 300 - 300 leaves 0. The screen must redraw itself after the
  // purchase, as the checks below read it without browsing.
  SaveData::Instance->UserCoins = 300;
  screen->PurchasePlayer();
  // The recorder keeps the earlier refusal, so the new dialog is the second entry.
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[1].title, "Player Unlocked");
  EXPECT_EQ(dialogs.shown[1].message, " You have unlocked Ace.");
  EXPECT_EQ(SaveData::Instance->UserCoins, 0);
  EXPECT_TRUE(flags()[1]);
  EXPECT_EQ(screen->SelectionUI.CoinsAmount->text, "0");
  EXPECT_TRUE(playable());
  EXPECT_FALSE(buy_shown());
}

TEST_F(VeskPlayerSelectionTest, WithLockingOffEveryCharacterIsOpen) {
  // Replaces the constructor's settings before the screen is opened. The second character keeps
  // its price of 300 and its false flag, yet can be played.
  set_settings(R"({"type": "Vesk_Settings", "enablePlayerLocking": false})");
  open({character("Scout", ItemPurchaseTypes::None), character("Ace", ItemPurchaseTypes::VirtualItem, 300)});
  screen->SelectNext();
  EXPECT_TRUE(playable());
  EXPECT_FALSE(buy_shown());
}

TEST_F(VeskPlayerSelectionTest, BackLeadsByTheSessionsMode) {
  open({character("Scout", ItemPurchaseTypes::None)});
  // The session's mode outweighs the screen's PreviousScene, which open() set to ModSelection. The
  // second press adds no further fade.
  GameManager::Instance().CurrentGameMode = GameMode::SurvivalMode;
  screen->BackButton();
  screen->BackButton();
  EXPECT_EQ(fade.scenes(), std::vector<std::string>{"MainMenu"});
}

TEST_F(VeskPlayerSelectionTest, AnEmptyListIsReportedAndNothingCanBePlayed) {
  // Must exist before open(), because the report is written while the screen starts.
  pb::LogCapture log;
  open({});
  EXPECT_TRUE(log.contains("Vesk_PlayerSelection on 'Selection': Players is empty"));
  EXPECT_FALSE(playable());
}

}  // namespace
