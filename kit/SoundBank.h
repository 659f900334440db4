#pragma once
// Every sound of the game, made by synthesis: no sound files are read. Each clip's samples are
// made the first time they are read (when it is first played), so a run without sound makes none.
// Interface and gun sounds are short and mono; the two music clips are stereo and loop without a
// seam (their last notes ring on into their own beginning). Each clip peaks well below full
// scale (single sounds at kSfxPeak, music at kMusicPeak) so several at once stay clean; the
// mixer's limiter takes care of the rest.
#include <array>
#include <memory>

#include "platform/audio/AudioClip.h"

namespace kit {

struct SoundBank {
  using Clip = std::shared_ptr<const pb::AudioClip>;
  static constexpr float kSfxPeak = 0.5f;
  static constexpr float kMusicPeak = 0.35f;

  Clip GameSplash;           // a rising bell sting, about 1.5 s
  Clip MenuMusic;            // calm loop, 8 s
  Clip GamePlayMusic;        // driving loop with drums, 7.5 s
  Clip LevelComplete;        // bright fanfare, about 1.6 s
  Clip LevelFailed;          // falling, wavering notes, about 1.9 s
  Clip ButtonPress;          // short pop
  Clip CountDown;            // one beep
  Clip VirtualItemPurchase;  // two-note coin chime
  Clip PaintballShot;        // air pop with a low thump
  Clip DryFire;              // small metallic click
  Clip HitMarker;            // bright tick when the player's ball lands, about 0.08 s
  Clip PaintSplat;           // wet smack of a ball bursting on someone, about 0.2 s
  Clip PlayerHurt;           // dull thud and a low buzz when the player is hit, about 0.3 s
  Clip BotDowned;            // falling whoop and a thump on the ground, about 0.7 s
  Clip Footstep;             // soft scuff on turf, about 0.1 s
  Clip TimerTick;            // wood-block tick of the last ten seconds
  Clip MatchWon;             // rising horn sting, about 1.3 s
  Clip MatchLost;            // sagging two-note horn sting, about 1.4 s

  /// A fresh bank whose clips synthesise on first read; the same clips every time.
  static SoundBank Synthesise();
  /// One bank for the whole run, shared by every world and thread.
  static const SoundBank& Shared();

  /// Every clip, in the order above.
  std::array<Clip, 18> all() const;
};

}  // namespace kit
