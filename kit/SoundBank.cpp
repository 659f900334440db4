/*
 * Makes the game's music and sound effects from code instead of recorded files. Each maker
 * function lays notes on a Track of a fixed length and finishes it to a peak level, one for music
 * and another for effects. Synthesise pairs each maker with its name and the same length constant,
 * so a clip's length is known before its samples exist. Shared keeps a single bank for the whole
 * program.
 */
#include "kit/SoundBank.h"

#include <array>
#include <cmath>
#include <vector>

#include "platform/audio/Synth.h"

namespace kit {

namespace {

using namespace pb::synth;

// Clip lengths in seconds: known before a clip is made, so clips can wait until first played.
constexpr float kMenuMusicSeconds = 16 * 0.5f;             // 16 beats at 120 a minute
// Comes to 7.5 s. It must stay equal to the four bars of four beats that gameplay_music lays down,
// or the loop loses its beat where it restarts.
constexpr float kGamePlayMusicSeconds = 16 * 60.0f / 128.0f;  // 16 beats at 128 a minute
constexpr float kGameSplashSeconds = 1.5f;
// The closing chord starts at 0.46 s and lasts 1.14 s, which gives this 1.6.
constexpr float kLevelCompleteSeconds = 1.6f;
constexpr float kLevelFailedSeconds = 1.9f;
constexpr float kButtonPressSeconds = 0.07f;
constexpr float kCountDownSeconds = 0.2f;
constexpr float kPurchaseSeconds = 0.6f;

// Pitches are frequencies in hertz, and notes[0] has to be the root, since high(3) builds on it.
struct Chord {
  float bass;
  std::array<float, 3> notes;

  /// A chord tone an octave above the chord (0..2), or the root two octaves up (3).
  float high(int tone) const {
    // Doubling a frequency raises it an octave: with A3 at 220 Hz, tone 0 gives 440 and tone 3
    // gives 880. Any tone outside 0..3 would index past the array.
    return tone == 3 ? notes[0] * 4.0f : notes[static_cast<std::size_t>(tone)] * 2.0f;
  }
};

/// 120 beats a minute, four bars of C, Am, F, G: pads, a bell arpeggio, a soft shaker.
std::vector<float> menu_music() {
  constexpr float beat = 0.5f;
  constexpr std::array<Chord, 4> bars = {
      {{C3, {C4, E4, G4}}, {A2, {A3, C4, E4}}, {F2, {F3, A3, C4}}, {G2, {G3, B3, D4}}}};
  constexpr std::array<int, 8> arp = {0, 1, 2, 3, 2, 1, 3, 2};  // chord tone, 3 = octave
  Track t(kMenuMusicSeconds, true);
  for (std::size_t bar = 0; bar < bars.size(); ++bar) {
    const float at = static_cast<float>(bar) * 4 * beat;
    const Chord& c = bars[bar];
    // Each pad lasts 0.3 s longer than its 2 s bar, so neighbouring chords blend instead of
    // leaving a gap.
    for (std::size_t n = 0; n < 3; ++n)
      pad(t, at, c.notes[n], 4 * beat + 0.3f, 0.11f, -0.5f + 0.5f * static_cast<float>(n));
    bass(t, at, c.bass, 1.8f * beat, 0.35f);
    // The second bass note, on the third beat, is softer than the first. Each lasts 1.8 of its 2
    // beats, leaving 0.1 s of space before the next.
    bass(t, at + 2 * beat, c.bass, 1.8f * beat, 0.28f);
    // Eight steps of 0.25 s fill the bar. A bell lasts 0.6 s, so it still sounds under the next
    // two.
    for (std::size_t e = 0; e < arp.size(); ++e) {
      bell(t, at + static_cast<float>(e) * beat / 2, c.high(arp[e]), 0.6f, 0.09f,
           e % 2 ? 0.4f : -0.4f, 0.2f);
    }
    for (int e = 0; e < 4; ++e)
      hat(t, at + (static_cast<float>(e) + 0.5f) * beat, 0.05f, 0.3f, 0.03f);
  }
  return t.finish(kMusicPeak);
}

/// 128 beats a minute, four bars of Am, F, C, G: four-on-the-floor kick, backbeat snare,
/// off-beat hats, eighth-note bass and a sixteenth pluck line over quiet pads.
std::vector<float> gameplay_music() {
  // 0.46875 s, so a bar takes 1.875 s and four bars 7.5 s.
  constexpr float beat = 60.0f / 128.0f;
  constexpr std::array<Chord, 4> bars = {
      {{A2, {A3, C4, E4}}, {F2, {F3, A3, C4}}, {C3, {C4, E4, G4}}, {G2, {G3, B3, D4}}}};
  constexpr std::array<int, 16> line = {0, 2, 1, 2, 3, 2, 1, 2, 0, 2, 1, 2, 3, 2, 1, 0};
  Track t(kGamePlayMusicSeconds, true);
  for (std::size_t bar = 0; bar < bars.size(); ++bar) {
    const float at = static_cast<float>(bar) * 4 * beat;
    const Chord& c = bars[bar];
    for (std::size_t n = 0; n < 3; ++n)
      pad(t, at, c.notes[n], 4 * beat + 0.2f, 0.05f, -0.6f + 0.6f * static_cast<float>(n));
    for (int b = 0; b < 4; ++b) {
      const float on = at + static_cast<float>(b) * beat;
      kick(t, on, 0.6f);
      // Beats count from 0, so 1 and 3 are the second and fourth of the bar.
      if (b % 2 == 1) snare(t, on, 0.32f, 0.1f);
      hat(t, on + beat / 2, 0.12f, -0.3f);
      hat(t, on + beat / 4, 0.04f, 0.3f, 0.015f);
      hat(t, on + 3 * beat / 4, 0.04f, 0.3f, 0.015f);
    }
    // The last eighth jumps up an octave to lead into the next bar.
    for (int e = 0; e < 8; ++e)
      bass(t, at + static_cast<float>(e) * beat / 2, e == 7 ? c.bass * 2.0f : c.bass, beat * 0.45f,
           0.3f);
    // Steps are a quarter beat apart but each pluck lasts half a beat, so it overlaps the one
    // after it.
    for (std::size_t s = 0; s < line.size(); ++s) {
      pluck(t, at + static_cast<float>(s) * beat / 4, c.high(line[s]), beat / 2, 0.05f,
            s % 2 ? 0.35f : -0.35f, 0.08f);
    }
  }
  return t.finish(kMusicPeak);
}

// Four rising bells start 0.08 s apart, each shortened by its own delay so that all end together:
// the last starts at 0.24 s and lasts 1.26 s, ending at 1.5.
std::vector<float> game_splash() {
  Track t(kGameSplashSeconds, false);
  constexpr std::array<float, 4> notes = {C5, E5, G5, C6};
  for (std::size_t i = 0; i < notes.size(); ++i)
    bell(t, 0.08f * static_cast<float>(i), notes[i], 1.5f - 0.08f * static_cast<float>(i), 0.3f,
         -0.45f + 0.3f * static_cast<float>(i), 0.4f);
  pad(t, 0.0f, C4, 1.5f, 0.12f, 0.0f);
  return t.finish(kSfxPeak);
}

std::vector<float> level_complete() {
  Track t(kLevelCompleteSeconds, false);
  constexpr std::array<float, 4> run = {G4, C5, E5, G5};
  for (std::size_t i = 0; i < run.size(); ++i)
    pluck(t, 0.11f * static_cast<float>(i), run[i], 0.2f, 0.3f, 0.0f, 0.1f);
  // The chord comes in after the four-note run, whose last note starts at 0.33 s. Each bell is
  // doubled by a pluck an octave lower.
  for (const float f : {E5, G5, C6}) {
    bell(t, 0.46f, f, 1.14f, 0.2f, 0.0f, 0.5f);
    pluck(t, 0.46f, f / 2.0f, 1.14f, 0.12f, 0.0f, 0.45f);
  }
  return t.finish(kSfxPeak);
}

std::vector<float> level_failed() {
  Track t(kLevelFailedSeconds, false);
  // Three falling steps, then a long low note that wavers.
  constexpr std::array<float, 4> notes = {G4, Fs4, F4, E4};
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const bool last = i + 1 == notes.size();
    const float duration = last ? 0.95f : 0.3f;
    // Halving drops the written note an octave, so G4 sounds as G3, about 196 Hz.
    const float freq = notes[i] / 2.0f;
    Envelope env(duration, 0.02f, last ? 0.6f : 0.0f, 0.08f);
    Phase a, b, wobble;
    LowPass lp;
    const float k = LowPass::coefficient(900.0f);
    const SineTable& s = sine();
    // The lambda refers to this pass's oscillators, filter and envelope, so it is valid only
    // within the pass; each note starts with fresh ones.
    t.add(0.32f * static_cast<float>(i), env.length(), 0.0f, [&] {
      // The waver swings the pitch 1.5% either way five times a second, about 2.5 Hz around the
      // last note's 165.
      const float f = freq * (1.0f + (last ? 0.015f * s(wobble.next(5.0f)) : 0.0f));
      const float x = triangle(a.next(f)) + 0.5f * triangle(b.next(f * 2.0f));
      return lp.next_fixed(x, k) * env.next() * 0.3f;
    });
  }
  return t.finish(kSfxPeak);
}

std::vector<float> button_press() {
  Track t(kButtonPressSeconds, false);
  // A tone that drops fast in pitch, with a tick of noise on its front edge.
  Envelope env(0.07f, 0.0005f, 0.012f, 0.01f);
  Phase p;
  float freq = 1500.0f;
  // The factor for one sample: the distance to 600 Hz shrinks to about 37% every 10 ms. From 1500
  // Hz the tone is near 931 after 10 ms.
  const float fall = std::exp(-1.0f / (0.01f * kRate));
  const SineTable& s = sine();
  t.add(0.0f, env.length(), 0.0f, [&] {
    freq = 600.0f + (freq - 600.0f) * fall;
    return s(p.next(freq)) * env.next();
  });
  Envelope tick(0.003f, 0.0002f, 0.0f, 0.002f);
  Noise n;
  t.add(0.0f, tick.length(), 0.0f, [&] { return 0.3f * n.next() * tick.next(); });
  return t.finish(kSfxPeak);
}

std::vector<float> count_down() {
  Track t(kCountDownSeconds, false);
  Envelope env(0.2f, 0.004f, 0.0f, 0.05f);
  Phase a, b;
  const SineTable& s = sine();
  t.add(0.0f, env.length(), 0.0f,
        [&] { return (s(a.next(880.0f)) + 0.25f * s(b.next(1760.0f))) * env.next(); });
  return t.finish(kSfxPeak);
}

// Two bells a fourth apart, B5 then E6; the second starts at 0.08 s and lasts 0.52 s, to the
// clip's end at 0.6.
std::vector<float> purchase() {
  Track t(kPurchaseSeconds, false);
  bell(t, 0.0f, B5, 0.1f, 0.5f, 0.0f, 0.08f);
  bell(t, 0.08f, E6, 0.52f, 0.55f, 0.0f, 0.16f);
  pluck(t, 0.08f, E6, 0.3f, 0.15f, 0.0f, 0.08f);
  return t.finish(kSfxPeak);
}

}  // namespace

SoundBank SoundBank::Synthesise() {
  SoundBank bank;
  bank.GameSplash = deferred("GameSplash", kGameSplashSeconds, game_splash);
  bank.MenuMusic = deferred("MenuMusic", kMenuMusicSeconds, menu_music);
  bank.GamePlayMusic = deferred("GamePlayMusic", kGamePlayMusicSeconds, gameplay_music);
  bank.LevelComplete = deferred("LevelComplete", kLevelCompleteSeconds, level_complete);
  bank.LevelFailed = deferred("LevelFailed", kLevelFailedSeconds, level_failed);
  bank.ButtonPress = deferred("ButtonPress", kButtonPressSeconds, button_press);
  bank.CountDown = deferred("CountDown", kCountDownSeconds, count_down);
  bank.VirtualItemPurchase = deferred("VirtualItemPurchase", kPurchaseSeconds, purchase);
  return bank;
}

// A local static is built on the first call, once even if threads race, and the reference stays
// valid until the program exits.
const SoundBank& SoundBank::Shared() {
  static const SoundBank bank = Synthesise();
  return bank;
}

// A new clip needs the 8 raised as well as an entry here; with too few entries the array still
// compiles and its tail holds default clips.
std::array<SoundBank::Clip, 8> SoundBank::all() const {
  return {GameSplash, MenuMusic, GamePlayMusic, LevelComplete,
          LevelFailed, ButtonPress, CountDown, VirtualItemPurchase};
}

}  // namespace kit
