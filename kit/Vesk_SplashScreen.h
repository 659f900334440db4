#pragma once
// The kit's launch screen: prepares the kit settings and the session record, plays the splash
// sound, waits `waitDuration` seconds and fades over to `NextScene`.
// Set on the scene object: waitDuration, NextScene.
#include "match/GameManager.h"
#include "platform/core/Behaviour.h"

class Vesk_SplashScreen : public pb::Behaviour {
 public:
  float waitDuration = 0.0f;  // seconds the splash stays before the fade (scaled time)
  float fadeDuration = 0.0f;  // seconds of each fade; taken from the kit settings at start
  Scenes NextScene = Scenes::MainMenu;

  /// Time scale 1, settings and addresses ready, save loaded, then the Splash routine.
  void start() override;
  void GetVariables();
  pb::Routine Splash();
};
