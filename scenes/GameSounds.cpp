/*
 * Synthesises the match's ten sound effects in code, so no sample files are read here. Each
 * function in the unnamed namespace creates a Track of fixed length, adds layers built from noise,
 * sines, triangles or ready-made instruments, and returns the samples from finish.
 * GameSounds::Synthesise pairs each function with a name and a length through deferred, and Shared
 * keeps one such set. The layer functions share no changing state of their own: filters, phases
 * and envelopes are locals made anew for each run.
 */
#include "scenes/GameSounds.h"

#include <array>
#include <cmath>
#include <vector>

#include "platform/audio/Synth.h"

namespace scenes {

namespace {

using namespace pb::synth;

// Each length constant is used twice, for the Track and for the matching deferred call in
// Synthesise, so the announced length and the samples stay in step. Change the constant rather
// than either use, and keep every layer's start plus length within it.
constexpr float kPaintballShotSeconds = 0.16f;
constexpr float kDryFireSeconds = 0.06f;

std::vector<float> paintball_shot() {
  Track t(kPaintballShotSeconds, false);
  // A puff of air falling from bright to dull, over a short low thump.
  Envelope air(0.16f, 0.001f, 0.025f, 0.02f);
  Noise n;
  LowPass lp;
  float cutoff = 7000.0f;
  // A per-sample factor: after 0.03 s the distance to the floor has shrunk to about 37%. The
  // cutoff then stands near 400 + 6600 * 0.37, about 2830 Hz.
  const float fall = std::exp(-1.0f / (0.03f * kRate));
  t.add(0.0f, air.length(), 0.0f, [&] {
    cutoff = 400.0f + (cutoff - 400.0f) * fall;
    return lp.next(n.next(), cutoff) * air.next() * 0.9f;
  });
  Envelope thump(0.12f, 0.002f, 0.035f, 0.02f);
  Phase p;
  float freq = 220.0f;
  const float drop = std::exp(-1.0f / (0.025f * kRate));
  const SineTable& s = sine();
  t.add(0.0f, thump.length(), 0.0f, [&] {
    // The pitch glides from 220 Hz towards 60 Hz, reaching about 119 Hz after 0.025 s. The running
    // Phase takes the new frequency at each sample, so the glide needs no separate time variable.
    freq = 60.0f + (freq - 60.0f) * drop;
    return s(p.next(freq)) * thump.next();
  });
  return t.finish(kSfxPeak);
}

std::vector<float> dry_fire() {
  Track t(kDryFireSeconds, false);
  Envelope tick(0.002f, 0.0001f, 0.0f, 0.001f);
  Noise n;
  t.add(0.0f, tick.length(), 0.0f, [&] { return n.next() * tick.next() * 0.6f; });
  // Each pair is a frequency in Hz and its level. Both partials start at 0 with the noise tick,
  // which lasts only 2 ms of the 60 ms.
  constexpr std::array<std::array<float, 2>, 2> partials = {{{2600.0f, 0.5f}, {3900.0f, 0.3f}}};
  for (const auto& partial : partials) {
    const float freq = partial[0], amp = partial[1];
    Envelope ping(0.06f, 0.0003f, 0.007f, 0.01f);
    Phase p;
    const SineTable& s = sine();
    // The lambda refers to this pass's ping, p and freq, so add has to finish calling it before
    // the loop body ends.
    t.add(0.0f, ping.length(), 0.0f, [&] { return s(p.next(freq)) * ping.next() * amp; });
  }
  return t.finish(kSfxPeak * 0.8f);
}

constexpr float kHitMarkerSeconds = 0.08f;

std::vector<float> hit_marker() {
  Track t(kHitMarkerSeconds, false);
  // Two quick bright pings a fifth apart: clear over gunfire without being shrill.
  constexpr std::array<std::array<float, 2>, 2> partials = {{{1760.0f, 0.6f}, {2640.0f, 0.35f}}};
  for (const auto& partial : partials) {
    const float freq = partial[0], amp = partial[1];
    Envelope ping(0.08f, 0.001f, 0.02f, 0.02f);
    Phase p;
    const SineTable& s = sine();
    t.add(0.0f, ping.length(), 0.0f, [&] { return s(p.next(freq)) * ping.next() * amp; });
  }
  return t.finish(kSfxPeak * 0.8f);
}

constexpr float kPaintSplatSeconds = 0.2f;
constexpr float kPlayerHurtSeconds = 0.3f;
constexpr float kBotDownedSeconds = 0.7f;
constexpr float kFootstepSeconds = 0.1f;
constexpr float kTimerTickSeconds = 0.09f;
constexpr float kMatchWonSeconds = 1.3f;
constexpr float kMatchLostSeconds = 1.4f;

std::vector<float> paint_splat() {
  Track t(kPaintSplatSeconds, false);
  // A burst of noise whose brightness falls fast (the wet part), over a short low knock.
  Envelope wet(0.2f, 0.0008f, 0.03f, 0.03f);
  Noise n;
  LowPass lp, lp2;
  float cutoff = 5000.0f;
  const float fall = std::exp(-1.0f / (0.02f * kRate));
  t.add(0.0f, wet.length(), 0.0f, [&] {
    cutoff = 500.0f + (cutoff - 500.0f) * fall;
    const float x = lp.next(n.next(), cutoff);
    // Taking away half of the part below about 300 Hz thins the noise and leaves the low end
    // mostly to the knock.
    return (x - 0.5f * lp2.next(x, 300.0f)) * wet.next();
  });
  Envelope knock(0.08f, 0.001f, 0.02f, 0.02f);
  Phase p;
  float freq = 180.0f;
  const float drop = std::exp(-1.0f / (0.02f * kRate));
  const SineTable& s = sine();
  t.add(0.0f, knock.length(), 0.0f, [&] {
    freq = 80.0f + (freq - 80.0f) * drop;
    return 0.7f * s(p.next(freq)) * knock.next();
  });
  return t.finish(kSfxPeak);
}

std::vector<float> player_hurt() {
  Track t(kPlayerHurtSeconds, false);
  Envelope thud(0.2f, 0.001f, 0.05f, 0.03f);
  Phase p;
  float freq = 140.0f;
  const float drop = std::exp(-1.0f / (0.05f * kRate));
  const SineTable& s = sine();
  t.add(0.0f, thud.length(), 0.0f, [&] {
    freq = 50.0f + (freq - 50.0f) * drop;
    return s(p.next(freq)) * thud.next();
  });
  // A low, rough buzz: a triangle at 110 Hz wobbling fast, through a low-pass.
  Envelope buzz(0.28f, 0.01f, 0.09f, 0.05f);
  Phase a, wobble;
  LowPass lp;
  // This cutoff never moves, so its coefficient is worked out once and given to next_fixed; the
  // sweeping filters pass a cutoff to next at each sample.
  const float k = LowPass::coefficient(700.0f);
  // Starts 0.02 s after the thud and ends at 0.02 + 0.28 = 0.3 s, exactly the track's length, so a
  // longer buzz needs a larger kPlayerHurtSeconds.
  t.add(0.02f, buzz.length(), 0.0f, [&] {
    // The 30 Hz wobble moves the pitch by 6% either way, between about 103 and 117 Hz.
    const float f = 110.0f * (1.0f + 0.06f * s(wobble.next(30.0f)));
    return 0.45f * lp.next_fixed(triangle(a.next(f)), k) * buzz.next();
  });
  return t.finish(kSfxPeak);
}

std::vector<float> bot_downed() {
  Track t(kBotDownedSeconds, false);
  // A tone that falls an octave and a half as it fades, then a body landing on turf.
  Envelope whoop(0.45f, 0.01f, 0.0f, 0.12f);
  Phase a, b;
  float freq = 660.0f;
  const float fall = std::exp(-1.0f / (0.18f * kRate));
  const SineTable& s = sine();
  t.add(0.0f, whoop.length(), 0.0f, [&] {
    // 200 Hz is approached but not reached: when the whoop ends at 0.45 s the tone is near 238 Hz.
    freq = 200.0f + (freq - 200.0f) * fall;
    return (triangle(a.next(freq)) * 0.5f + 0.3f * s(b.next(freq * 2.0f))) * whoop.next() * 0.6f;
  });
  Envelope land(0.25f, 0.002f, 0.06f, 0.04f);
  Noise n;
  LowPass lp;
  Phase p;
  const float k = LowPass::coefficient(400.0f);
  // The landing begins 0.03 s before the whoop ends, so no gap opens between them, and it is over
  // at 0.67 s, inside the 0.7 s track.
  t.add(0.42f, land.length(), 0.0f, [&] {
    return (lp.next_fixed(n.next(), k) * 1.5f + 0.6f * s(p.next(70.0f))) * land.next();
  });
  return t.finish(kSfxPeak);
}

std::vector<float> footstep() {
  Track t(kFootstepSeconds, false);
  // A scuff: noise through a low band, quick to fade, with a soft knock at its front.
  Envelope scuff(0.1f, 0.004f, 0.025f, 0.02f);
  Noise n;
  LowPass lp, lp2;
  const float k = LowPass::coefficient(1800.0f), k2 = LowPass::coefficient(250.0f);
  t.add(0.0f, scuff.length(), 0.0f, [&] {
    const float x = lp.next_fixed(n.next(), k);
    // Subtracting the whole low-passed copy leaves a band between roughly 250 and 1800 Hz.
    return (x - lp2.next_fixed(x, k2)) * scuff.next();
  });
  Envelope knock(0.04f, 0.001f, 0.012f, 0.01f);
  Phase p;
  const SineTable& s = sine();
  t.add(0.0f, knock.length(), 0.0f, [&] { return 0.5f * s(p.next(95.0f)) * knock.next(); });
  return t.finish(kSfxPeak * 0.8f);
}

std::vector<float> timer_tick() {
  Track t(kTimerTickSeconds, false);
  // A wood block: two inharmonic partials that die fast, and a click.
  constexpr std::array<std::array<float, 2>, 2> partials = {{{1250.0f, 0.6f}, {3420.0f, 0.25f}}};
  const SineTable& s = sine();
  for (const auto& partial : partials) {
    const float freq = partial[0], amp = partial[1];
    Envelope ping(0.09f, 0.0005f, 0.015f, 0.02f);
    Phase p;
    t.add(0.0f, ping.length(), 0.0f, [&] { return s(p.next(freq)) * ping.next() * amp; });
  }
  Envelope click(0.003f, 0.0002f, 0.0f, 0.002f);
  Noise n;
  t.add(0.0f, click.length(), 0.0f, [&] { return 0.4f * n.next() * click.next(); });
  return t.finish(kSfxPeak * 0.8f);
}

std::vector<float> match_won() {
  Track t(kMatchWonSeconds, false);
  horn(t, 0.0f, C4, 0.16f, 0.3f, -0.2f);
  horn(t, 0.16f, E4, 0.16f, 0.3f, 0.2f);
  horn(t, 0.32f, G4, 0.16f, 0.3f, -0.2f);
  // The three single notes lead into this chord, which ends at 0.5 + 0.8 = 1.3 s, the full length
  // of the track.
  for (const float f : {C5, G4, E4}) horn(t, 0.5f, f, 0.8f, 0.22f, 0.0f);
  kick(t, 0.5f, 0.5f);
  hat(t, 0.5f, 0.2f, 0.3f, 0.12f);
  return t.finish(kSfxPeak);
}

std::vector<float> match_lost() {
  Track t(kMatchLostSeconds, false);
  // Two notes sliding down a semitone each, the second held and sagging.
  const float notes[2] = {G3, Fs4 / 2.0f};
  for (int i = 0; i < 2; ++i) {
    const float duration = i == 0 ? 0.4f : 0.95f;
    Envelope env(duration, 0.03f, 0.0f, 0.2f);
    Phase a, b;
    LowPass lp;
    const SineTable& s = sine();
    float freq = notes[i];
    const float sag = std::exp(-1.0f / (0.6f * kRate));
    // A factor of 0.94 is about a semitone down. With the 0.6 s time constant the first note
    // covers about half of that slide and the longer second one about four fifths.
    const float target = notes[i] * 0.94f;
    const float k = LowPass::coefficient(1200.0f);
    // The second note starts at 0.42 s, just after the first ends at 0.4 s, and stops at 1.37 s,
    // within the 1.4 s track.
    t.add(0.42f * static_cast<float>(i), env.length(), 0.0f, [&] {
      freq = target + (freq - target) * sag;
      const float x = s(a.next(freq)) + 0.6f * triangle(b.next(freq * 2.0f));
      return lp.next_fixed(x, k) * env.next() * 0.3f;
    });
  }
  return t.finish(kSfxPeak);
}

}  // namespace

GameSounds GameSounds::Synthesise() {
  GameSounds bank;
  // The function itself is passed, not its result, so building the bank runs no synthesis.
  bank.PaintballShot = deferred("PaintballShot", kPaintballShotSeconds, paintball_shot);
  bank.DryFire = deferred("DryFire", kDryFireSeconds, dry_fire);
  bank.HitMarker = deferred("HitMarker", kHitMarkerSeconds, hit_marker);
  bank.PaintSplat = deferred("PaintSplat", kPaintSplatSeconds, paint_splat);
  bank.PlayerHurt = deferred("PlayerHurt", kPlayerHurtSeconds, player_hurt);
  bank.BotDowned = deferred("BotDowned", kBotDownedSeconds, bot_downed);
  bank.Footstep = deferred("Footstep", kFootstepSeconds, footstep);
  bank.TimerTick = deferred("TimerTick", kTimerTickSeconds, timer_tick);
  bank.MatchWon = deferred("MatchWon", kMatchWonSeconds, match_won);
  bank.MatchLost = deferred("MatchLost", kMatchLostSeconds, match_lost);
  return bank;
}

const GameSounds& GameSounds::Shared() {
  // A local static is initialised once, on the first call, even if several threads arrive
  // together, and the reference stays valid until the program shuts down.
  static const GameSounds bank = Synthesise();
  return bank;
}

// The list is written by hand: a new clip needs a field, a line in Synthesise, an entry here and a
// larger array size. With the size raised but the entry forgotten, the last element would be a
// null pointer.
std::array<GameSounds::Clip, 10> GameSounds::all() const {
  return {PaintballShot, DryFire, HitMarker, PaintSplat, PlayerHurt,
          BotDowned, Footstep, TimerTick, MatchWon, MatchLost};
}

}  // namespace scenes
