/*
 * Gives the screens one route to sounds, error lines and scene changes. MoveOnTo picks between the
 * loading screen and a direct fade, and both ways end in the FadeOverTo that takes a name, which
 * queues the fade.
 */
#include "kit/KitScreen.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/services/ScreenFade.h"

namespace kit {

void PlaySound(SoundType sound) {
  if (GameManager::IsSFXControllerAvailable()) Vesk_SoundController::Instance()->PlaySingleSFX(sound);
}

void PlayMusic(SoundType music) {
  if (GameManager::IsSFXControllerAvailable()) Vesk_SoundController::Instance()->PlayMusicLoop(music);
}

void ReportField(const pb::Behaviour& who, std::string_view class_name, std::string_view field,
                 std::string_view problem) {
  pb::log::error(std::string(class_name) + " on '" + who.object().name() + "': " + std::string(field) + " " +
                 std::string(problem));
}

bool FadeOverTo(const pb::Behaviour& who, std::string_view class_name, std::string_view field, Scenes scene,
                float fade) {
  const std::string_view name = SceneName(scene);
  if (name.empty()) {
    ReportField(who, class_name, field,
                "is " + std::to_string(static_cast<int>(scene)) + ", which names no scene; staying here");
    return false;
  }
  FadeOverTo(name, fade);
  return true;
}

void FadeOverTo(std::string_view scene, float fade) {
  // The length applies to each half: 0.5 means 0.5 s in and another 0.5 s out, besides the load.
  pb::screen_fade().FadeIn(fade).LoadScene(scene).FadeOut(fade);
}

bool MoveOnTo(const pb::Behaviour& who, std::string_view class_name, std::string_view field, Scenes destination,
              bool through_loading_screen, float fade) {
  // A destination without a name takes this branch even when the loading screen was asked for,
  // because the checked FadeOverTo logs the error and returns false; NextSceneToLoad then keeps
  // its old value.
  if (SceneName(destination).empty() || !through_loading_screen)
    return FadeOverTo(who, class_name, field, destination, fade);
  GameManager::Instance().NextSceneToLoad = destination;
  FadeOverTo(SceneName(Scenes::LoadingScreen), fade);
  return true;
}

}  // namespace kit
