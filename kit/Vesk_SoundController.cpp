/*
 * Plays music on one audio source and single effects on another, through one controller per world.
 * On awake the controller claims the world's slot and registers a table of functions, through
 * which the match can pause the music and play two of the effects. Each request first resolves its
 * source with source(); an unset source or clip is logged and the request ends there.
 */
#include "kit/Vesk_SoundController.h"

#include <string>

#include "match/MatchSounds.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

pb::WorldLocal<pb::Handle<Vesk_SoundController>> Vesk_SoundController::instance_;

pb::Handle<Vesk_SoundController> Vesk_SoundController::Instance() { return instance_.get(); }

namespace {
// How the match reaches the controller: the match sits below the kit and cannot include it.
const match_sounds::Hook kMatchHook{
    [] { return static_cast<bool>(Vesk_SoundController::Instance()); },
    [] { Vesk_SoundController::Instance()->PauseMusicLoop(); },
    [] { Vesk_SoundController::Instance()->PlaySingleSFX(SoundType::ButtonPressed); },
    [] { Vesk_SoundController::Instance()->PlaySingleSFX(SoundType::LevelFailed); },
};
}  // namespace

void Vesk_SoundController::awake() {
  // An empty slot is free to take. A later copy returns before it can replace the slot's owner or
  // register the hook.
  pb::Handle<Vesk_SoundController>& own = instance_.in(world());
  if (own && own.get() != this) {
    world().destroy(&object());
    return;
  }
  own = this;
  world().keep_across_loads(&object());
  // The hook is passed by address, and kMatchHook has static storage, so the pointer outlives this
  // object. Its first function tells whether a controller exists; the other three dereference
  // Instance() directly, so the first has to be asked beforehand.
  match_sounds::register_hook(&kMatchHook);
}

void Vesk_SoundController::PlayMusicLoop(SoundType soundtype) {
  pb::AudioSource* bg = source(bgAudioSource, "bgAudioSource");
  // Changing tracks needs StopMusicLoop first: a request for GamePlayMusic while the menu music
  // plays ends here, with clip and volume unchanged.
  if (!bg || bg->is_playing()) return;

  const Clip* clip = nullptr;
  float volume = 0.0f;
  const char* field = "";
  switch (soundtype) {
    case SoundType::MenuMusic:
      clip = &MainMenuClip;
      volume = MainMenuVolume;
      field = "MainMenuClip";
      break;
    case SoundType::GamePlayMusic:
      clip = &GamePlayClip;
      volume = GamePlayVolume;
      field = "GamePlayClip";
      break;
    default:
      return;
  }
  if (!*clip) {
    report_missing(field);
    return;
  }
  bg->stop();
  bg->set_clip(*clip);
  bg->set_volume(volume);
  bg->play();
}

void Vesk_SoundController::PauseMusicLoop() {
  if (pb::AudioSource* bg = source(bgAudioSource, "bgAudioSource")) bg->pause();
}

void Vesk_SoundController::UnpauseMusicLoop() {
  if (pb::AudioSource* bg = source(bgAudioSource, "bgAudioSource")) bg->unpause();
}

void Vesk_SoundController::StopMusicLoop() {
  if (pb::AudioSource* bg = source(bgAudioSource, "bgAudioSource")) bg->stop();
}

void Vesk_SoundController::PlaySingleSFX(SoundType audioType) {
  pb::AudioSource* sfx = source(sfxAudioSource, "sfxAudioSource");
  if (!sfx) return;

  const Clip* clip = nullptr;
  const char* field = "";
  switch (audioType) {
    case SoundType::GameSplash:
      clip = &GameSplash;
      field = "GameSplash";
      break;
    case SoundType::LevelComplete:
      clip = &LevelComplete;
      field = "LevelComplete";
      break;
    case SoundType::LevelFailed:
      clip = &LevelFailed;
      field = "LevelFailed";
      break;
    case SoundType::ButtonPressed:
      clip = &ButtonPress;
      field = "ButtonPress";
      break;
    case SoundType::CountDown:
      clip = &CountDown;
      field = "CountDown";
      break;
    case SoundType::VirtualItemPurchased:
      clip = &VirtualItemPurchase;
      field = "VirtualItemPurchase";
      break;
    default:
      break;  // music kinds and unknown values keep the clip the source has
  }
  // A null `clip` means the kind has no clip of its own, so the source plays what it holds. A null
  // `*clip` means the field is not set, and the request ends before the source's clip is replaced.
  if (clip) {
    if (!*clip) {
      report_missing(field);
      return;
    }
    sfx->set_clip(*clip);
  }
  sfx->play();
}

pb::AudioSource* Vesk_SoundController::source(const pb::Handle<pb::AudioSource>& field,
                                              const char* name) const {
  pb::AudioSource* s = field.get();
  if (!s) report_missing(name);
  return s;
}

void Vesk_SoundController::report_missing(const char* field) const {
  pb::log::error("Vesk_SoundController on '" + object().name() + "': " + field +
                 " is not set; the sound request is skipped");
}
