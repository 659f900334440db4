#include "kit/Vesk_LoadingScreen.h"

#include <algorithm>

#include "kit/KitScreen.h"
#include "kit/Vesk_Settings.h"
#include "platform/core/Time.h"
#include "platform/services/ScreenFade.h"

namespace {
float lerp(float from, float to, float t) { return from + (to - from) * std::clamp(t, 0.0f, 1.0f); }
}  // namespace

void Vesk_LoadingScreen::start() {
  InitializeScene();
  start_routine(StartLevelLoad());
}

void Vesk_LoadingScreen::InitializeScene() {
  FadeDuration = Vesk_Settings::GetFadeDuration();
  set_fill(0.0f);
  kit::PlayMusic(SoundType::MenuMusic);
}

void Vesk_LoadingScreen::set_fill(float f) {
  fill_ = std::clamp(f, 0.0f, 1.0f);
  if (pb::Image* bar = LoadingBar.get()) {
    bar->set_fill_amount(fill_);
  } else if (!reported_bar_) {
    // Without a bar the screen still loads and moves on; the fill is kept here.
    reported_bar_ = true;
    kit::ReportField(*this, "Vesk_LoadingScreen", "LoadingBar", "is not set; loading without a bar");
  }
}

pb::Routine Vesk_LoadingScreen::StartLevelLoad() {
  co_await pb::seconds(DelayTime);
  const Scenes next = GameManager::Instance().NextSceneToLoad;
  const std::string_view name = SceneName(next);
  if (name.empty()) {
    kit::ReportField(*this, "Vesk_LoadingScreen", "GameManager.NextSceneToLoad",
                     "is " + std::to_string(static_cast<int>(next)) + ", which names no scene; nothing to load");
    co_return;
  }
  Async = world().load_scene_async(name);
  if (!Async) co_return;  // the world has logged the unknown scene
  Async->allow_scene_activation = false;
  // The member keeps the load alive while this routine, which it outlives, waits on it.
  const pb::AsyncOperation* op = Async.get();
  co_await pb::until([op] { return op->is_done(); });
}

void Vesk_LoadingScreen::update() {
  if (!Async || Async->is_done()) return;
  const float f = fill_;
  const float dt = time().delta_time();
  if (f < 0.8f) {
    set_fill(lerp(f, Async->progress(), dt));
    return;
  }
  if (f != 1.0f) set_fill(lerp(f, 1.0f, 5.0f * dt));
  // Also made when a long frame took the bar straight to full: the load must still activate.
  if (fill_ >= 0.98f && Async->progress() >= 0.9f && !LevelLoadComplete) {
    LevelLoadComplete = true;
    start_routine(ActivateLevel());
  }
}

pb::Routine Vesk_LoadingScreen::ActivateLevel() {
  if (GameManager::Instance().NextSceneToLoad == Scenes::gameScene) kit::PlayMusic(SoundType::GamePlayMusic);
  pb::screen_fade().FadeIn(FadeDuration);
  co_await pb::seconds(FadeDuration + 0.2f);
  if (Async) Async->allow_scene_activation = true;
  pb::screen_fade().FadeOut(FadeDuration);
}
