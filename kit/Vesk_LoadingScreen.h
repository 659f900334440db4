#pragma once
// The kit's loading screen: loads GameManager::NextSceneToLoad in the background behind a
// progress bar, holds the new scene back until the bar is nearly full and the load is ready, then
// fades over to it once.
// Set on the scene object: DelayTime, LoadingBar.
#include <memory>

#include "match/GameManager.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/World.h"
#include "platform/ui/Widgets.h"

class Vesk_LoadingScreen : public pb::Behaviour {
 public:
  float DelayTime = 0.0f;               // seconds before the load begins (scaled time)
  pb::Handle<pb::Image> LoadingBar;     // fill 0..1
  bool EnableAd = false;                // not consulted
  float FadeDuration = 0.5f;            // seconds of each fade; from the kit settings at start
  std::shared_ptr<pb::AsyncOperation> Async;  // the running load, or none before it starts
  bool LevelLoadComplete = false;       // set once activation has begun
  Scenes CurrentScene = Scenes::SplashScreen;  // not consulted

  void InitializeAds() {}
  void start() override;
  /// The progress bar step: follows the load to 0.8, then runs on to full once the load passed
  /// 0.8; activation begins once the bar is at 0.98 or more and the load is ready.
  void update() override;
  void InitializeScene();
  pb::Routine StartLevelLoad();
  pb::Routine ActivateLevel();

  /// The bar's fill as this screen tracks it (also without a bar set).
  float fill() const { return fill_; }

 private:
  void set_fill(float f);
  float fill_ = 0.0f;
  bool reported_bar_ = false;
};
