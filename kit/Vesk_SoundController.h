#pragma once
// The one player of the game's music and interface sounds. Its object is made with the first
// scene that holds one and then outlives every scene load, so music runs on across screens; a
// later copy destroys itself as it is created. Two sources: one for background music, one clip at
// a time, and one for single sounds, where a new sound cuts off the one before.
#include <cstdint>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/WorldLocal.h"
#include "platform/core/Handle.h"

/// The kinds of sound a screen can ask for.
enum class SoundType : std::int32_t {
  GameSplash = 0,            // single sound
  MenuMusic = 1,             // music
  GamePlayMusic = 2,         // music
  LevelComplete = 3,         // single sound
  LevelFailed = 4,           // single sound
  ButtonPressed = 5,         // single sound
  CountDown = 6,             // single sound
  VirtualItemPurchased = 7,  // single sound
};

class Vesk_SoundController : public pb::Behaviour {
 public:
  using Clip = std::shared_ptr<const pb::AudioClip>;

  pb::Handle<pb::AudioSource> bgAudioSource;   // plays the background music
  pb::Handle<pb::AudioSource> sfxAudioSource;  // plays single sounds
  Clip GamePlayClip;                           // music during play
  Clip MainMenuClip;                           // music in the menus
  Clip GameSplash;
  Clip LevelComplete;
  Clip LevelFailed;
  Clip ButtonPress;
  Clip CountDown;
  Clip VirtualItemPurchase;
  float MainMenuVolume = 1.0f;  // [0..1] background volume with the menu music
  float GamePlayVolume = 1.0f;  // [0..1] background volume with the play music

  /// The controller in use; empty before the first one is made and once it is destroyed.
  static pb::Handle<Vesk_SoundController> Instance();

  /// Starts the menu or play music from its beginning, unless the background source is already
  /// playing (whichever clip it plays). Other kinds do nothing.
  void PlayMusicLoop(SoundType soundtype);
  /// Holds the background music where it is.
  void PauseMusicLoop();
  /// Resumes the background music from where it was held.
  void UnpauseMusicLoop();
  void StopMusicLoop();
  /// Plays the clip of a single-sound kind from its beginning, cutting off the sound before. For
  /// a music kind, or a value outside the enumeration, the source replays the clip it last had.
  void PlaySingleSFX(SoundType audioType);

  void awake() override;

 private:
  /// The source behind `field`, or nullptr with a logged error naming the field.
  pb::AudioSource* source(const pb::Handle<pb::AudioSource>& field, const char* name) const;
  void report_missing(const char* field) const;

  static pb::WorldLocal<pb::Handle<Vesk_SoundController>> instance_;  // one per world
};
