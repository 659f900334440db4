#pragma once
// The kit's main menu: asks once for advertising consent, shows advertising from the second visit
// of a run, starts level or survival play through a fade (directly or through the loading
// screen), shares, rates, opens more games and the privacy page, shows the settings panel, quits
// and resets progress.
//
// Set on the scene object: NextScene, EnableLoadingScreen, SurvivalModeScene, ShareMessage,
// SettingsScreen, PrivacyScreen. Buttons bind to the public operations without arguments.
#include <string>

#include "match/GameManager.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/services/NativeServices.h"

class Vesk_MainMenu : public pb::Behaviour {
 public:
  Scenes NextScene = Scenes::ModSelection;        // destination of level mode
  bool EnableLoadingScreen = false;
  bool EnableSurvivalMode = false;                // not consulted
  Scenes SurvivalModeScene = Scenes::gameScene;   // destination of survival mode
  std::string ShareMessage;                       // appended to the share text
  pb::Handle<pb::Object> SettingsScreen;          // hidden when the scene begins
  pb::Handle<pb::Object> PrivacyScreen;           // the consent panel
  std::int32_t SequenceID = 0;                    // not consulted
  float FadeDuration = 0.5f;
  bool StartLoadNextScene = false;
  Scenes CurrentScene = Scenes::MainMenu;

  /// The privacy-policy page the menu opens (a setting of this build).
  static constexpr const char* kPrivacyPolicyURL = "https://parvel-games.example/privacy-policy";
  // The confirmation asked before progress is reset.
  static constexpr const char* kResetTitle = "Reset progress?";
  static constexpr const char* kResetMessage =
      "Your coins, unlocked guns and levels go back to the start. This cannot be undone.";
  static constexpr const char* kResetConfirm = "Reset";
  static constexpr const char* kResetCancel = "Cancel";

  /// Save loaded, consent asked for when none was ever recorded, advertising from the 2nd visit.
  void awake() override;
  /// Settings panel hidden, menu music.
  void start() override;

  void InitializeAds();
  void InitializeScene();

  // Buttons.
  void PlayLevelsMode();
  void PlaySurvivalMode();
  void LoadNextScene();
  void ShareGame();
  /// The share sheet's answer: any result but Closed thanks the player in a dialog.
  static void FinishedSharing(pb::ShareResult result);
  void RateGame();
  void OpenMoreGames();
  void OpenPrivacyURL();
  void IAgree();
  void PrivacyDialogue();
  void OpenSettingsScreen();
  void CloseSettingsScreen();
  void OpenExitScreen();
  void CloseExitScreen();
  void ExitGame();
  /// Erases all progress at once: a fresh save record, written to the save file.
  void ResetGame();
  /// Asks first, in a dialog ("Reset" / "Cancel"), and resets on "Reset". No button sound.
  void AskResetGame();
  void ButtonPressed();

 private:
  void play(GameMode mode);
  void show(const pb::Handle<pb::Object>& panel, const char* field, bool shown);
};
