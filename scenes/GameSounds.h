#pragma once
// The match's own sounds, made by synthesis like the kit's: the gun, paint landing, the player
// hurt, a bot downed, footsteps, the last seconds' ticks and the end stings. Each clip's samples
// are made the first time they are read. All are single sounds peaking at or below kSfxPeak.
#include <array>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"

namespace scenes {

struct GameSounds {
  using Clip = std::shared_ptr<const pb::AudioClip>;
  static constexpr float kSfxPeak = pb::synth::kSfxPeak;

  Clip PaintballShot;  // air pop with a low thump
  Clip DryFire;        // small metallic click
  Clip HitMarker;      // bright tick when the player's ball lands, about 0.08 s
  Clip PaintSplat;     // wet smack of a ball bursting on someone, about 0.2 s
  Clip PlayerHurt;     // dull thud and a low buzz when the player is hit, about 0.3 s
  Clip BotDowned;      // falling whoop and a thump on the ground, about 0.7 s
  Clip Footstep;       // soft scuff on turf, about 0.1 s
  Clip TimerTick;      // wood-block tick of the last ten seconds
  Clip MatchWon;       // rising horn sting, about 1.3 s
  Clip MatchLost;      // sagging two-note horn sting, about 1.4 s

  /// A fresh set whose clips synthesise on first read; the same clips every time.
  static GameSounds Synthesise();
  /// One set for the whole run, shared by every world and thread.
  static const GameSounds& Shared();

  /// Every clip, in the order above.
  std::array<Clip, 10> all() const;
};

}  // namespace scenes
