/*
 * Runs the launch in two stages: start() readies time, settings and save at once, then Splash
 * handles the sound, wait and fade.
 */
#include "kit/Vesk_SplashScreen.h"

#include "kit/KitScreen.h"
#include "kit/Vesk_Settings.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

void Vesk_SplashScreen::start() {
  // The splash wait runs on scaled time, so a scale left at 0 would keep it from ending.
  world().time().set_time_scale(1.0f);
  GetVariables();
  Vesk_Settings::InitializeMaster();
  GameManager::Instance().InitializeGame();
  start_routine(Splash());
}

void Vesk_SplashScreen::GetVariables() { fadeDuration = Vesk_Settings::GetFadeDuration(); }

pb::Routine Vesk_SplashScreen::Splash() {
  kit::PlaySound(SoundType::GameSplash);
  pb::log::info("changingscene1");
  co_await pb::seconds(waitDuration);
  pb::log::info("changingscene");
  kit::FadeOverTo(*this, "Vesk_SplashScreen", "NextScene", NextScene, fadeDuration);
  pb::log::info("changed");
}
