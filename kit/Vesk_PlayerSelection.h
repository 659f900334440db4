#pragma once
// The kit's character selection: browse the characters one at a time with their name, model and
// attribute bars; locked ones open by level or are bought with coins. Play hands the choice to
// GameManager::CurrentPlayer (index + 1) and fades over to NextScene (directly or through the
// loading screen); back fades to PreviousScene in level mode, to "MainMenu" in survival mode.
//
// Set on the scene object: PreviousScene, NextScene, EnableLoadingScreen, SelectionUI, Players.
// Buttons: SelectPrevious(), SelectNext(), PurchasePlayer(), NextButton() (play), BackButton().
#include <string>
#include <vector>

#include "match/GameManager.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"

/// How a character is unlocked.
enum class ItemPurchaseTypes : std::int32_t { None = 0, LevelBased = 1, VirtualItem = 2 };

class Vesk_PlayerSelection : public pb::Behaviour {
 public:
  struct PlayerAttributes {
    std::string PlayerName;
    pb::Handle<pb::Object> PlayerObject;  // the model; only the shown one is active
    std::string PlayerInfo;               // shown while locked
    std::vector<std::int32_t> Attributes; // each 0..100; attribute i fills bar i
    ItemPurchaseTypes PurchaseType = ItemPurchaseTypes::None;
    std::int32_t VirtualItemPrice = 0;
    std::int32_t LevelRequired = 0;

    std::string GetPlayerName() const { return PlayerName; }
    bool LevelBasedUnlock() const { return PurchaseType == ItemPurchaseTypes::LevelBased; }
    bool VirtualItemBasedUnlock() const { return PurchaseType == ItemPurchaseTypes::VirtualItem; }
  };

  struct Selection_UI {
    // Player Attributes
    pb::Handle<pb::Text> PlayerName;
    pb::Handle<pb::Text> PlayerInfoText;
    pb::Handle<pb::Object> PlayerInfoObject;
    pb::Handle<pb::Text> CoinsAmount;
    pb::Handle<pb::Button> PurchaseButton;
    pb::Handle<pb::Text> PurchaseAmount;
    std::vector<pb::Handle<pb::Image>> AtrributeFillBars;
    // UI Buttons
    pb::Handle<pb::Button> PlayLevel;
    pb::Handle<pb::Button> NextPlayer;
    pb::Handle<pb::Button> PreviousPlayer;
  };

  Scenes PreviousScene = Scenes::MainMenu;
  Scenes NextScene = Scenes::gameScene;
  bool EnableLoadingScreen = false;
  Selection_UI SelectionUI;
  std::vector<PlayerAttributes> Players;  // at least one
  bool LockPlayers = false;
  std::int32_t SequenceID = 0;  // not consulted
  float FadeDuration = 0.5f;
  std::int32_t currentPlayer = 0;
  bool StartLoadNextScene = false;
  Scenes CurrentScene = Scenes::PlayerSelection;

  static constexpr const char* kPurchaseFailedTitle = "Purchase Failed";
  static constexpr const char* kPlayerUnlockedTitle = "Player Unlocked";

  void awake() override;
  void start() override;
  void InitializeScene();
  void InitializePlayers();
  void GetPlayerInfo();
  bool IsPlayerUnlocked();
  void SetSelectionButtonsState();
  void PurchasePlayer();
  void UpdateCoinsAmount();
  void SelectPrevious();
  void SelectNext();
  void NextButton();
  void BackButton();
  void LoadPreviousScene();
  void ButtonPressed();

 private:
  bool has_players();
};
