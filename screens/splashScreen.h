#pragma once
// The game's launch screen: loads (or creates) the save file before any screen reads it, then
// moves on to the main menu after two seconds.
#include "platform/core/Behaviour.h"

class splashScreen : public pb::Behaviour {
 public:
  /// How long the launch screen stays, in scaled seconds.
  static constexpr float kSeconds = 2.0f;

  /// Waits, then loads "MainMenu".
  pb::Routine MainMenu();

  void awake() override;
};
