/*
 * Shows one character at a time and lets the player browse, buy and play. currentPlayer, an index
 * from 0, is the shared state: the browse buttons move it, and GetPlayerInfo redraws everything
 * from it and corrects it when it is out of range. At start, InitializePlayers must lengthen the
 * saved unlock flags before GetPlayerInfo reads them. A purchase changes SaveData, saves it and
 * then redraws by the same route.
 */
#include "kit/Vesk_PlayerSelection.h"

#include "kit/KitScreen.h"
#include "kit/Vesk_Settings.h"
#include "platform/core/Log.h"
#include "platform/services/Dialogs.h"
#include "progress/SaveData.h"
#include "progress/SaveLoadManager.h"

namespace {

constexpr const char* kClass = "Vesk_PlayerSelection";

// In these helpers an unset widget is skipped without a report, so a scene may leave out parts of
// the selection UI.
void set_shown(const pb::Handle<pb::Object>& o, bool shown) {
  if (pb::Object* p = o.get()) p->set_active(shown);
}
void set_shown(const pb::Handle<pb::Button>& b, bool shown) {
  if (pb::Button* p = b.get()) p->object().set_active(shown);
}
void set_interactable(const pb::Handle<pb::Button>& b, bool on) {
  if (pb::Button* p = b.get()) p->interactable = on;
}
void set_text(const pb::Handle<pb::Text>& t, std::string text) {
  if (pb::Text* p = t.get()) p->text = std::move(text);
}

// Creates a default record when none exists, so callers can use the result without a test. The
// reference belongs to SaveData::Instance and must not be kept past a point where that is
// replaced.
SaveData& save() {
  if (!SaveData::Instance) SaveData::Instance = std::make_shared<SaveData>();
  return *SaveData::Instance;
}

}  // namespace

void Vesk_PlayerSelection::awake() {
  GameManager::Instance().InitializeGame();
  CurrentScene = Scenes::PlayerSelection;
}

void Vesk_PlayerSelection::start() {
  InitializeScene();
  InitializePlayers();
  GetPlayerInfo();
  kit::PlayMusic(SoundType::MenuMusic);
}

// Guards the methods that index Players. On an empty list it also turns the controls off, because
// GetPlayerInfo returns before it would set them.
bool Vesk_PlayerSelection::has_players() {
  if (!Players.empty()) return true;
  // Nothing to show or choose: say so and keep the play and browse buttons off.
  kit::ReportField(*this, kClass, "Players", "is empty; there is no character to show");
  set_interactable(SelectionUI.PlayLevel, false);
  set_interactable(SelectionUI.NextPlayer, false);
  set_interactable(SelectionUI.PreviousPlayer, false);
  set_shown(SelectionUI.PurchaseButton, false);
  return false;
}

void Vesk_PlayerSelection::InitializeScene() {
  UpdateCoinsAmount();
  FadeDuration = Vesk_Settings::GetFadeDuration();
  LockPlayers = Vesk_Settings::GetPlayerLockStatus();
}

// Makes the unlock flags at least as long as the character list. An empty list of flags with 4
// characters becomes true, false, false, false; 2 saved flags keep their values and gain two false
// ones. Extra flags are never removed, so a shorter character list loses no purchases.
void Vesk_PlayerSelection::InitializePlayers() {
  const auto n = Players.size();
  Vesk_Settings::SetMaxPlayers(static_cast<int>(n));
  BoolList& unlocked = save().isPlayerUnlocked;
  if (unlocked.empty()) {
    for (std::size_t i = 0; i < n; ++i) unlocked.push_back(i == 0);
  } else {
    while (unlocked.size() < n) unlocked.push_back(false);
  }
  SaveLoadManager::SaveGame();
}

// Redraws the whole screen for currentPlayer, so callers only change the index or the save and
// then call this.
void Vesk_PlayerSelection::GetPlayerInfo() {
  if (!has_players()) return;
  for (std::size_t i = 0; i < Players.size(); ++i) {
    // With an index out of range no character matches and all are hidden; the check after the loop
    // then moves to the first.
    const bool shown = static_cast<std::int32_t>(i) == currentPlayer;
    set_shown(Players[i].PlayerObject, shown);
    if (shown) set_text(SelectionUI.PlayerName, Players[i].PlayerName);
  }
  if (currentPlayer < 0 || static_cast<std::size_t>(currentPlayer) >= Players.size()) {
    kit::ReportField(*this, kClass, "currentPlayer",
                     "is " + std::to_string(currentPlayer) + ", outside the character list; showing the first");
    currentPlayer = 0;
    // Recurses once at most: the list is known not to be empty, so index 0 passes the range check.
    GetPlayerInfo();
    return;
  }
  const PlayerAttributes& p = Players[static_cast<std::size_t>(currentPlayer)];
  auto& bars = SelectionUI.AtrributeFillBars;
  // Bars and attributes are matched by position, so the counts must agree; otherwise the bars keep
  // their earlier fill. An attribute of 75 fills a bar to 0.75.
  if (bars.size() == p.Attributes.size()) {
    for (std::size_t i = 0; i < bars.size(); ++i)
      if (pb::Image* bar = bars[i].get()) bar->set_fill_amount(static_cast<float>(p.Attributes[i]) / 100.0f);
  } else {
    pb::log::error("Quanitity of UI attribute fillbars and Player # " + std::to_string(currentPlayer + 1) +
                   " atrributes do not match !");
  }
  // With locking off, every character is playable and the save is not consulted.
  if (!LockPlayers || IsPlayerUnlocked()) {
    set_shown(SelectionUI.PlayerInfoObject, false);
    set_shown(SelectionUI.PurchaseButton, false);
    set_interactable(SelectionUI.PlayLevel, true);
  } else {
    set_shown(SelectionUI.PlayerInfoObject, true);
    set_text(SelectionUI.PlayerInfoText, p.PlayerInfo);
    set_interactable(SelectionUI.PlayLevel, false);
    // Only these two types can arrive here, because IsPlayerUnlocked returns true for None.
    if (p.PurchaseType == ItemPurchaseTypes::VirtualItem) {
      set_shown(SelectionUI.PurchaseButton, true);
      set_text(SelectionUI.PurchaseAmount, std::to_string(p.VirtualItemPrice));
    } else if (p.PurchaseType == ItemPurchaseTypes::LevelBased) {
      set_shown(SelectionUI.PurchaseButton, false);
    }
  }
  SetSelectionButtonsState();
}

// Level-based characters are worked out from progress each time and need no saved flag: with
// LevelRequired 5, the character opens once LevelUnlocked reaches 5. Bought ones depend on their
// flag, and a missing flag counts as locked.
bool Vesk_PlayerSelection::IsPlayerUnlocked() {
  if (currentPlayer < 0 || static_cast<std::size_t>(currentPlayer) >= Players.size()) return false;
  const PlayerAttributes& p = Players[static_cast<std::size_t>(currentPlayer)];
  switch (p.PurchaseType) {
    case ItemPurchaseTypes::LevelBased: return save().LevelUnlocked >= p.LevelRequired;
    case ItemPurchaseTypes::VirtualItem: {
      const BoolList& flags = save().isPlayerUnlocked;
      return static_cast<std::size_t>(currentPlayer) < flags.size() && flags[static_cast<std::size_t>(currentPlayer)];
    }
    case ItemPurchaseTypes::None: break;
  }
  return true;
}

void Vesk_PlayerSelection::SetSelectionButtonsState() {
  // Signed, so an empty list gives -1 and not a huge number. With 4 characters, last is 3 and the
  // next button goes off at index 3.
  const auto last = static_cast<std::int32_t>(Players.size()) - 1;
  set_interactable(SelectionUI.PreviousPlayer, currentPlayer > 0);
  set_interactable(SelectionUI.NextPlayer, currentPlayer < last);
}

void Vesk_PlayerSelection::PurchasePlayer() {
  if (!has_players()) return;
  if (currentPlayer < 0 || static_cast<std::size_t>(currentPlayer) >= Players.size()) return;
  const PlayerAttributes& p = Players[static_cast<std::size_t>(currentPlayer)];
  if (p.PurchaseType == ItemPurchaseTypes::VirtualItem) {
    SaveData& s = save();
    // Having exactly the price is enough: 500 coins buy a 500-coin character and leave 0.
    if (s.UserCoins < p.VirtualItemPrice) {
      pb::dialogs().ShowAlert(kPurchaseFailedTitle,
                              " You need " + std::to_string(p.VirtualItemPrice) + " coins to buy this item.", "Ok");
    } else {
      // The coins and the flag both change in memory before the single SaveGame below, so one save
      // covers payment and unlock.
      s.UserCoins -= p.VirtualItemPrice;
      while (s.isPlayerUnlocked.size() <= static_cast<std::size_t>(currentPlayer)) s.isPlayerUnlocked.push_back(false);
      s.isPlayerUnlocked[static_cast<std::size_t>(currentPlayer)] = true;
      kit::PlaySound(SoundType::VirtualItemPurchased);
      pb::dialogs().ShowAlert(kPlayerUnlockedTitle, " You have unlocked " + p.PlayerName + ".", "Ok");
    }
  }
  SaveLoadManager::SaveGame();
  UpdateCoinsAmount();
  // Redraws from the new flag, which hides the purchase button and enables play after a successful
  // purchase.
  GetPlayerInfo();
}

void Vesk_PlayerSelection::UpdateCoinsAmount() { set_text(SelectionUI.CoinsAmount, std::to_string(save().UserCoins)); }

// Moves without a range check: SetSelectionButtonsState turns the button off at the first
// character, and GetPlayerInfo brings a stray index back to 0. SelectNext relies on the same two
// steps.
void Vesk_PlayerSelection::SelectPrevious() {
  ButtonPressed();
  --currentPlayer;
  GetPlayerInfo();
}

void Vesk_PlayerSelection::SelectNext() {
  ButtonPressed();
  ++currentPlayer;
  GetPlayerInfo();
}

void Vesk_PlayerSelection::NextButton() {
  if (StartLoadNextScene) return;
  ButtonPressed();
  StartLoadNextScene = true;
  GameManager& gm = GameManager::Instance();
  // GameManager counts characters from 1, so index 2 is handed over as 3.
  gm.CurrentPlayer = currentPlayer + 1;
  gm.SessionStartScene = CurrentScene;
  if (!kit::MoveOnTo(*this, kClass, "NextScene", NextScene, EnableLoadingScreen, FadeDuration))
    StartLoadNextScene = false;
}

void Vesk_PlayerSelection::BackButton() {
  if (StartLoadNextScene) return;
  ButtonPressed();
  StartLoadNextScene = true;
  LoadPreviousScene();
}

void Vesk_PlayerSelection::LoadPreviousScene() {
  // Only level mode returns to the configured PreviousScene; any other mode goes to the main menu.
  if (GameManager::Instance().CurrentGameMode == GameMode::LevelMode) {
    if (!kit::FadeOverTo(*this, kClass, "PreviousScene", PreviousScene, FadeDuration)) StartLoadNextScene = false;
  } else {
    kit::FadeOverTo(SceneName(Scenes::MainMenu), FadeDuration);
  }
}

void Vesk_PlayerSelection::ButtonPressed() { kit::PlaySound(SoundType::ButtonPressed); }
