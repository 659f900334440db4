#pragma once
// The kit's sounds, made by synthesis: no sound files are read. Each clip's samples are made the
// first time they are read (when it is first played), so a run without sound makes none. The
// interface sounds are short and mono; the two music clips are stereo and loop without a seam
// (their last notes ring on into their own beginning). Single sounds peak at kSfxPeak and music
// at kMusicPeak, well below full scale.
#include <array>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"

namespace kit {

struct SoundBank {
  using Clip = std::shared_ptr<const pb::AudioClip>;
  static constexpr float kSfxPeak = pb::synth::kSfxPeak;
  static constexpr float kMusicPeak = pb::synth::kMusicPeak;

  Clip GameSplash;           // a rising bell sting, about 1.5 s
  Clip MenuMusic;            // calm loop, 8 s
  Clip GamePlayMusic;        // driving loop with drums, 7.5 s
  Clip LevelComplete;        // bright fanfare, about 1.6 s
  Clip LevelFailed;          // falling, wavering notes, about 1.9 s
  Clip ButtonPress;          // short pop
  Clip CountDown;            // one beep
  Clip VirtualItemPurchase;  // two-note coin chime

  /// A fresh bank whose clips synthesise on first read; the same clips every time.
  static SoundBank Synthesise();
  /// One bank for the whole run, shared by every world and thread.
  static const SoundBank& Shared();

  /// Every clip, in the order above.
  std::array<Clip, 8> all() const;
};

}  // namespace kit
