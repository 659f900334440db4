#pragma once
// The kit's level selection: the buttons under LevelsPanel are numbered from 1; a level is open
// when it lies within the kit settings' playable levels and, with level locking on, within the
// unlocked progress. Choosing one moves the highlight onto it, shows its description and records
// it in GameManager::CurrentLevel; play fades over to NextScene (directly or through the loading
// screen), back to PreviousScene.
//
// Set on the scene object: PreviousScene, NextScene, EnableLoadingScreen, EnableLevelInfo,
// EnableDynamicLabels, LevelsPanel, HighlightState, InfoPanel, InfoText, LevelInfo.
// Buttons: NextButton() (play), BackButton(); the level buttons are wired at start.
#include <string>
#include <vector>

#include "match/GameManager.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"

class Vesk_LevelSelection : public pb::Behaviour {
 public:
  Scenes PreviousScene = Scenes::MainMenu;
  Scenes NextScene = Scenes::ModSelection;
  bool EnableLoadingScreen = false;
  bool EnableLevelInfo = false;
  bool EnableDynamicLabels = true;
  pb::Handle<pb::Object> LevelsPanel;      // parent of the level buttons
  pb::Handle<pb::Object> HighlightState;   // a widget placed on the selected button
  pb::Handle<pb::Object> InfoPanel;
  pb::Handle<pb::Text> InfoText;
  std::vector<std::string> LevelInfo;      // entry i describes level i + 1
  float FadeDuration = 0.5f;
  std::int32_t PlayableLevels = 10;
  bool LockLevels = false;
  std::vector<pb::Handle<pb::Button>> LevelButtons;
  Scenes CurrentScene = Scenes::SplashScreen;  // no operation sets it
  bool StartLoadNextScene = false;
  float HighlighterWidth = 0.0f;
  float HighlighterHeight = 0.0f;

  void awake() override;
  void start() override;
  void InitializeScene();
  void InitializeLevels();
  void InitializeAds() {}
  void SelectLevel(int Level);
  void SwitchLevelState(int Level);
  void NextButton();
  void BackButton();
  void LoadPreviousScene();
  void ButtonPressed();

 private:
  void report_once(const char* field, const std::string& problem);
  std::vector<std::string> reported_;
};
