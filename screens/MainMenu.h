#pragma once
// The game's main menu: restores normal game speed (a match leaves it paused or nearly frozen),
// starts the menu music and leads on to mode selection.
#include "platform/core/Behaviour.h"

class MainMenu : public pb::Behaviour {
 public:
  /// The play button: "ModSelection".
  void playGame();
  /// The button sound, for the buttons below and the scene's own.
  void ButtonSound();
  // These buttons only sound.
  void MoreGames();
  void RateUs();
  void share();
  void ShowPolicies();
  /// Does nothing.
  void showAd() {}

  void awake() override;
};
