#include "kit/SoundBank.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kit {

namespace {

constexpr float kRate = static_cast<float>(pb::AudioClip::kSampleRate);
constexpr float kPi = 3.14159265f;

// Note frequencies in Hz.
constexpr float A2 = 110.00f, C3 = 130.81f, F2 = 87.31f, G2 = 98.00f;
constexpr float F3 = 174.61f, G3 = 196.00f, A3 = 220.00f, B3 = 246.94f;
constexpr float C4 = 261.63f, D4 = 293.66f, E4 = 329.63f, F4 = 349.23f, Fs4 = 369.99f;
constexpr float G4 = 392.00f, C5 = 523.25f, E5 = 659.26f, G5 = 783.99f;
constexpr float B5 = 987.77f, C6 = 1046.50f, E6 = 1318.51f;

// Clip lengths in seconds: known before a clip is made, so clips can wait until first played.
constexpr float kMenuMusicSeconds = 16 * 0.5f;             // 16 beats at 120 a minute
constexpr float kGamePlayMusicSeconds = 16 * 60.0f / 128.0f;  // 16 beats at 128 a minute
constexpr float kGameSplashSeconds = 1.5f;
constexpr float kLevelCompleteSeconds = 1.6f;
constexpr float kLevelFailedSeconds = 1.9f;
constexpr float kButtonPressSeconds = 0.07f;
constexpr float kCountDownSeconds = 0.2f;
constexpr float kPurchaseSeconds = 0.6f;
constexpr float kPaintballShotSeconds = 0.16f;
constexpr float kDryFireSeconds = 0.06f;

// --- Building blocks ------------------------------------------------------------------------

/// sin(2 pi phase) for a phase in cycles [0, 1], from a table with linear interpolation: the
/// music alone needs millions of samples at start-up, and a lookup is far cheaper than std::sin.
class SineTable {
 public:
  static constexpr int kSize = 2048;
  SineTable() {
    for (int i = 0; i <= kSize; ++i)
      table_[static_cast<std::size_t>(i)] =
          std::sin(2.0f * kPi * static_cast<float>(i) / static_cast<float>(kSize));
  }
  float operator()(float phase) const {
    const float x = phase * kSize;
    const int i = std::min(static_cast<int>(x), kSize - 1);  // a phase of 1 reads the last slot
    const float frac = x - static_cast<float>(i);
    const float a = table_[static_cast<std::size_t>(i)];
    return a + (table_[static_cast<std::size_t>(i) + 1] - a) * frac;
  }

 private:
  std::array<float, kSize + 1> table_{};
};

const SineTable& sine() {
  static const SineTable table;
  return table;
}

/// A phase in cycles [0, 1) that steps by frequency / rate each sample. The wrap is a compare,
/// not std::floor, which is a library call on baseline x86-64 and doubled the synthesis time.
struct Phase {
  float value = 0.0f;
  float next(float frequency) {
    const float now = value;
    value += frequency * (1.0f / kRate);
    if (value >= 1.0f) value -= 1.0f;
    return now;
  }
};

/// `p` brought back into [0, 1) after an offset of less than one cycle either way.
inline float wrap(float p) { return p < 0.0f ? p + 1.0f : (p >= 1.0f ? p - 1.0f : p); }

inline float triangle(float phase) { return 4.0f * std::fabs(phase - 0.5f) - 1.0f; }

/// Linear attack, then exponential decay with time constant `tau` (0: hold), then a linear
/// release over the last `release` seconds, so every note ends exactly at zero.
class Envelope {
 public:
  Envelope(float duration, float attack, float tau, float release)
      : length_(samples(duration)),
        attack_(std::max(1, samples(attack))),
        release_(std::max(1, samples(release))),
        decay_(tau > 0.0f ? std::exp(-1.0f / (tau * kRate)) : 1.0f) {}

  int length() const { return length_; }
  float next() {
    float a;
    if (i_ < attack_) {
      a = static_cast<float>(i_ + 1) / static_cast<float>(attack_);
    } else {
      a = level_;
      level_ *= decay_;
    }
    const int left = length_ - i_;
    if (left < release_) a *= static_cast<float>(left) / static_cast<float>(release_);
    ++i_;
    return a;
  }

  static int samples(float seconds) { return static_cast<int>(seconds * kRate); }

 private:
  int length_, attack_, release_;
  float decay_;
  float level_ = 1.0f;
  int i_ = 0;
};

/// Deterministic white noise in -1..1.
class Noise {
 public:
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
  }

 private:
  std::uint32_t state_ = 0x9E3779B9u;
};

/// One-pole low-pass; `cutoff` in Hz.
class LowPass {
 public:
  float next(float x, float cutoff) {
    const float a = 1.0f - std::exp(-2.0f * kPi * cutoff / kRate);
    y_ += a * (x - y_);
    return y_;
  }
  float next_fixed(float x, float a) {
    y_ += a * (x - y_);
    return y_;
  }
  static float coefficient(float cutoff) { return 1.0f - std::exp(-2.0f * kPi * cutoff / kRate); }

 private:
  float y_ = 0.0f;
};

/// A stereo render target. In a loop every index wraps, so a note that rings past the end goes
/// on at the beginning and the clip repeats without a seam.
class Track {
 public:
  static std::size_t frames_for(float seconds) {
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(seconds * kRate)));
  }
  Track(float seconds, bool loop)
      : frames_(frames_for(seconds)),
        loop_(loop),
        left_(frames_, 0.0f),
        right_(frames_, 0.0f) {}

  /// Renders `voice()` (one sample per call, Envelope-length samples) from `start` seconds,
  /// panned from -1 (left) to 1 (right) at constant power.
  template <class Voice>
  void add(float start, int length, float pan, Voice&& voice) {
    const float angle = (pan + 1.0f) * kPi / 4.0f;
    const float gl = std::cos(angle), gr = std::sin(angle);
    float* left = left_.data();
    float* right = right_.data();
    std::size_t i = static_cast<std::size_t>(std::lround(start * kRate));
    std::size_t todo = static_cast<std::size_t>(std::max(length, 0));
    if (loop_) {
      i %= frames_;
    } else {
      if (i >= frames_) return;
      todo = std::min(todo, frames_ - i);
    }
    while (todo > 0) {  // one run up to the end of the track, then (looping) on from its start
      const std::size_t run = std::min(todo, frames_ - i);
      for (std::size_t end = i + run; i < end; ++i) {
        const float v = voice();
        left[i] += v * gl;
        right[i] += v * gr;
      }
      todo -= run;
      i = 0;
    }
  }

  /// Scales to `peak`, and for one-shot clips ramps the very first samples up (0.2 ms, short
  /// enough to keep a click's attack) and the last 2 ms down, so the clip starts and ends at rest.
  std::vector<float> finish(float peak) {
    float highest = 0.0f;
    for (std::size_t i = 0; i < frames_; ++i)
      highest = std::max({highest, std::fabs(left_[i]), std::fabs(right_[i])});
    const float gain = highest > 0.0f ? peak / highest : 0.0f;
    std::vector<float> stereo(frames_ * 2);
    const std::size_t fade_in = loop_ ? 0 : std::min<std::size_t>(frames_ / 4, 9);
    const std::size_t fade_out = loop_ ? 0 : std::min<std::size_t>(frames_ / 4, 88);
    for (std::size_t i = 0; i < frames_; ++i) {
      float g = gain;
      const std::size_t left = frames_ - 1 - i;
      if (i < fade_in) g *= static_cast<float>(i) / static_cast<float>(fade_in);
      if (left < fade_out) g *= static_cast<float>(left) / static_cast<float>(fade_out);
      stereo[2 * i] = left_[i] * g;
      stereo[2 * i + 1] = right_[i] * g;
    }
    return stereo;
  }

 private:
  std::size_t frames_;
  bool loop_;
  std::vector<float> left_, right_;
};

// --- Instruments ----------------------------------------------------------------------------
// Each adds one note to a track: start and lengths in seconds, frequency in Hz.

/// FM bell: a sine carrier whose brightness fades with the note.
void bell(Track& t, float start, float freq, float duration, float amp, float pan,
          float tau = 0.35f) {
  Envelope env(duration, 0.002f, tau, 0.05f);
  Envelope brightness(duration, 0.001f, tau * 0.4f, 0.05f);
  Phase carrier, modulator;
  const SineTable& s = sine();
  t.add(start, env.length(), pan, [&] {
    const float m = s(modulator.next(freq * 3.5f)) * 0.35f * brightness.next();
    return s(wrap(carrier.next(freq) + m)) * env.next() * amp;
  });
}

/// Soft pad: two slightly detuned triangles through a low-pass; slow attack and release.
void pad(Track& t, float start, float freq, float duration, float amp, float pan) {
  Envelope env(duration, 0.25f, 0.0f, 0.5f);
  Phase a, b;
  LowPass lp;
  const float k = LowPass::coefficient(freq * 3.0f);
  t.add(start, env.length(), pan, [&] {
    const float x = triangle(a.next(freq * 1.0015f)) + triangle(b.next(freq * 0.9985f));
    return lp.next_fixed(x, k) * env.next() * amp;
  });
}

/// Plucked note: a triangle with a touch of its octave, quick decay.
void pluck(Track& t, float start, float freq, float duration, float amp, float pan,
           float tau = 0.15f) {
  Envelope env(duration, 0.003f, tau, 0.03f);
  Phase a, b;
  const SineTable& s = sine();
  t.add(start, env.length(), pan, [&] {
    return (triangle(a.next(freq)) + 0.3f * s(b.next(freq * 2.0f))) * env.next() * amp;
  });
}

/// Bass: sine with its second harmonic, low-passed triangle for body.
void bass(Track& t, float start, float freq, float duration, float amp) {
  Envelope env(duration, 0.005f, 0.4f, 0.05f);
  Phase a, b, c;
  LowPass lp;
  const float k = LowPass::coefficient(600.0f);
  const SineTable& s = sine();
  t.add(start, env.length(), 0.0f, [&] {
    const float x = s(a.next(freq)) + 0.35f * s(b.next(freq * 2.0f)) +
                    0.5f * lp.next_fixed(triangle(c.next(freq)), k);
    return x * env.next() * amp;
  });
}

void kick(Track& t, float start, float amp) {
  Envelope env(0.3f, 0.001f, 0.09f, 0.03f);
  Phase p;
  float freq = 150.0f;
  const float fall = std::exp(-1.0f / (0.03f * kRate));
  const SineTable& s = sine();
  t.add(start, env.length(), 0.0f, [&] {
    freq = 45.0f + (freq - 45.0f) * fall;
    return s(p.next(freq)) * env.next() * amp;
  });
}

void snare(Track& t, float start, float amp, float pan) {
  Envelope env(0.2f, 0.001f, 0.05f, 0.03f);
  Envelope body(0.2f, 0.001f, 0.03f, 0.03f);
  Noise n;
  LowPass lp;
  Phase p;
  const float k = LowPass::coefficient(5000.0f);
  const SineTable& s = sine();
  t.add(start, env.length(), pan, [&] {
    const float rattle = lp.next_fixed(n.next(), k) * 0.8f * env.next();
    return (rattle + s(p.next(185.0f)) * 0.5f * body.next()) * amp;
  });
}

/// Closed hat: noise minus its low-passed self leaves the hiss.
void hat(Track& t, float start, float amp, float pan, float tau = 0.025f) {
  Envelope env(tau * 4.0f, 0.0005f, tau, 0.01f);
  Noise n;
  LowPass lp;
  const float k = LowPass::coefficient(6000.0f);
  t.add(start, env.length(), pan, [&] {
    const float x = n.next();
    return (x - lp.next_fixed(x, k)) * env.next() * amp;
  });
}

// --- The clips ------------------------------------------------------------------------------

struct Chord {
  float bass;
  std::array<float, 3> notes;

  /// A chord tone an octave above the chord (0..2), or the root two octaves up (3).
  float high(int tone) const {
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
    for (std::size_t n = 0; n < 3; ++n)
      pad(t, at, c.notes[n], 4 * beat + 0.3f, 0.11f, -0.5f + 0.5f * static_cast<float>(n));
    bass(t, at, c.bass, 1.8f * beat, 0.35f);
    bass(t, at + 2 * beat, c.bass, 1.8f * beat, 0.28f);
    for (std::size_t e = 0; e < arp.size(); ++e) {
      bell(t, at + static_cast<float>(e) * beat / 2, c.high(arp[e]), 0.6f, 0.09f,
           e % 2 ? 0.4f : -0.4f, 0.2f);
    }
    for (int e = 0; e < 4; ++e)
      hat(t, at + (static_cast<float>(e) + 0.5f) * beat, 0.05f, 0.3f, 0.03f);
  }
  return t.finish(SoundBank::kMusicPeak);
}

/// 128 beats a minute, four bars of Am, F, C, G: four-on-the-floor kick, backbeat snare,
/// off-beat hats, eighth-note bass and a sixteenth pluck line over quiet pads.
std::vector<float> gameplay_music() {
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
      if (b % 2 == 1) snare(t, on, 0.32f, 0.1f);
      hat(t, on + beat / 2, 0.12f, -0.3f);
      hat(t, on + beat / 4, 0.04f, 0.3f, 0.015f);
      hat(t, on + 3 * beat / 4, 0.04f, 0.3f, 0.015f);
    }
    for (int e = 0; e < 8; ++e)
      bass(t, at + static_cast<float>(e) * beat / 2, e == 7 ? c.bass * 2.0f : c.bass, beat * 0.45f,
           0.3f);
    for (std::size_t s = 0; s < line.size(); ++s) {
      pluck(t, at + static_cast<float>(s) * beat / 4, c.high(line[s]), beat / 2, 0.05f,
            s % 2 ? 0.35f : -0.35f, 0.08f);
    }
  }
  return t.finish(SoundBank::kMusicPeak);
}

std::vector<float> game_splash() {
  Track t(kGameSplashSeconds, false);
  constexpr std::array<float, 4> notes = {C5, E5, G5, C6};
  for (std::size_t i = 0; i < notes.size(); ++i)
    bell(t, 0.08f * static_cast<float>(i), notes[i], 1.5f - 0.08f * static_cast<float>(i), 0.3f,
         -0.45f + 0.3f * static_cast<float>(i), 0.4f);
  pad(t, 0.0f, C4, 1.5f, 0.12f, 0.0f);
  return t.finish(SoundBank::kSfxPeak);
}

std::vector<float> level_complete() {
  Track t(kLevelCompleteSeconds, false);
  constexpr std::array<float, 4> run = {G4, C5, E5, G5};
  for (std::size_t i = 0; i < run.size(); ++i)
    pluck(t, 0.11f * static_cast<float>(i), run[i], 0.2f, 0.3f, 0.0f, 0.1f);
  for (const float f : {E5, G5, C6}) {
    bell(t, 0.46f, f, 1.14f, 0.2f, 0.0f, 0.5f);
    pluck(t, 0.46f, f / 2.0f, 1.14f, 0.12f, 0.0f, 0.45f);
  }
  return t.finish(SoundBank::kSfxPeak);
}

std::vector<float> level_failed() {
  Track t(kLevelFailedSeconds, false);
  // Three falling steps, then a long low note that wavers.
  constexpr std::array<float, 4> notes = {G4, Fs4, F4, E4};
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const bool last = i + 1 == notes.size();
    const float duration = last ? 0.95f : 0.3f;
    const float freq = notes[i] / 2.0f;
    Envelope env(duration, 0.02f, last ? 0.6f : 0.0f, 0.08f);
    Phase a, b, wobble;
    LowPass lp;
    const float k = LowPass::coefficient(900.0f);
    const SineTable& s = sine();
    t.add(0.32f * static_cast<float>(i), env.length(), 0.0f, [&] {
      const float f = freq * (1.0f + (last ? 0.015f * s(wobble.next(5.0f)) : 0.0f));
      const float x = triangle(a.next(f)) + 0.5f * triangle(b.next(f * 2.0f));
      return lp.next_fixed(x, k) * env.next() * 0.3f;
    });
  }
  return t.finish(SoundBank::kSfxPeak);
}

std::vector<float> button_press() {
  Track t(kButtonPressSeconds, false);
  // A tone that drops fast in pitch, with a tick of noise on its front edge.
  Envelope env(0.07f, 0.0005f, 0.012f, 0.01f);
  Phase p;
  float freq = 1500.0f;
  const float fall = std::exp(-1.0f / (0.01f * kRate));
  const SineTable& s = sine();
  t.add(0.0f, env.length(), 0.0f, [&] {
    freq = 600.0f + (freq - 600.0f) * fall;
    return s(p.next(freq)) * env.next();
  });
  Envelope tick(0.003f, 0.0002f, 0.0f, 0.002f);
  Noise n;
  t.add(0.0f, tick.length(), 0.0f, [&] { return 0.3f * n.next() * tick.next(); });
  return t.finish(SoundBank::kSfxPeak);
}

std::vector<float> count_down() {
  Track t(kCountDownSeconds, false);
  Envelope env(0.2f, 0.004f, 0.0f, 0.05f);
  Phase a, b;
  const SineTable& s = sine();
  t.add(0.0f, env.length(), 0.0f,
        [&] { return (s(a.next(880.0f)) + 0.25f * s(b.next(1760.0f))) * env.next(); });
  return t.finish(SoundBank::kSfxPeak);
}

std::vector<float> purchase() {
  Track t(kPurchaseSeconds, false);
  bell(t, 0.0f, B5, 0.1f, 0.5f, 0.0f, 0.08f);
  bell(t, 0.08f, E6, 0.52f, 0.55f, 0.0f, 0.16f);
  pluck(t, 0.08f, E6, 0.3f, 0.15f, 0.0f, 0.08f);
  return t.finish(SoundBank::kSfxPeak);
}

std::vector<float> paintball_shot() {
  Track t(kPaintballShotSeconds, false);
  // A puff of air falling from bright to dull, over a short low thump.
  Envelope air(0.16f, 0.001f, 0.025f, 0.02f);
  Noise n;
  LowPass lp;
  float cutoff = 7000.0f;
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
    freq = 60.0f + (freq - 60.0f) * drop;
    return s(p.next(freq)) * thump.next();
  });
  return t.finish(SoundBank::kSfxPeak);
}

std::vector<float> dry_fire() {
  Track t(kDryFireSeconds, false);
  Envelope tick(0.002f, 0.0001f, 0.0f, 0.001f);
  Noise n;
  t.add(0.0f, tick.length(), 0.0f, [&] { return n.next() * tick.next() * 0.6f; });
  constexpr std::array<std::array<float, 2>, 2> partials = {{{2600.0f, 0.5f}, {3900.0f, 0.3f}}};
  for (const auto& partial : partials) {
    const float freq = partial[0], amp = partial[1];
    Envelope ping(0.06f, 0.0003f, 0.007f, 0.01f);
    Phase p;
    const SineTable& s = sine();
    t.add(0.0f, ping.length(), 0.0f, [&] { return s(p.next(freq)) * ping.next() * amp; });
  }
  return t.finish(SoundBank::kSfxPeak * 0.8f);
}

}  // namespace

namespace {

SoundBank::Clip deferred(const char* name, float seconds, std::vector<float> (*make)()) {
  return pb::AudioClip::Deferred(name, Track::frames_for(seconds), make);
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
  return t.finish(SoundBank::kSfxPeak * 0.8f);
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
  return t.finish(SoundBank::kSfxPeak);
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
  const float k = LowPass::coefficient(700.0f);
  t.add(0.02f, buzz.length(), 0.0f, [&] {
    const float f = 110.0f * (1.0f + 0.06f * s(wobble.next(30.0f)));
    return 0.45f * lp.next_fixed(triangle(a.next(f)), k) * buzz.next();
  });
  return t.finish(SoundBank::kSfxPeak);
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
    freq = 200.0f + (freq - 200.0f) * fall;
    return (triangle(a.next(freq)) * 0.5f + 0.3f * s(b.next(freq * 2.0f))) * whoop.next() * 0.6f;
  });
  Envelope land(0.25f, 0.002f, 0.06f, 0.04f);
  Noise n;
  LowPass lp;
  Phase p;
  const float k = LowPass::coefficient(400.0f);
  t.add(0.42f, land.length(), 0.0f, [&] {
    return (lp.next_fixed(n.next(), k) * 1.5f + 0.6f * s(p.next(70.0f))) * land.next();
  });
  return t.finish(SoundBank::kSfxPeak);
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
    return (x - lp2.next_fixed(x, k2)) * scuff.next();
  });
  Envelope knock(0.04f, 0.001f, 0.012f, 0.01f);
  Phase p;
  const SineTable& s = sine();
  t.add(0.0f, knock.length(), 0.0f, [&] { return 0.5f * s(p.next(95.0f)) * knock.next(); });
  return t.finish(SoundBank::kSfxPeak * 0.8f);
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
  return t.finish(SoundBank::kSfxPeak * 0.8f);
}

/// Brassy note: a sawtooth-like sum of harmonics through a low-pass that opens as it swells.
void horn(Track& t, float start, float freq, float duration, float amp, float pan) {
  Envelope env(duration, 0.04f, 0.0f, 0.15f);
  Phase a, b, c;
  LowPass lp;
  const SineTable& s = sine();
  float open = 400.0f;
  const float rise = std::exp(-1.0f / (0.08f * kRate));
  t.add(start, env.length(), pan, [&] {
    open = 2400.0f + (open - 2400.0f) * rise;
    const float x = s(a.next(freq)) + 0.5f * s(b.next(freq * 2.0f)) + 0.3f * s(c.next(freq * 3.0f));
    return lp.next(x, open) * env.next() * amp;
  });
}

std::vector<float> match_won() {
  Track t(kMatchWonSeconds, false);
  horn(t, 0.0f, C4, 0.16f, 0.3f, -0.2f);
  horn(t, 0.16f, E4, 0.16f, 0.3f, 0.2f);
  horn(t, 0.32f, G4, 0.16f, 0.3f, -0.2f);
  for (const float f : {C5, G4, E4}) horn(t, 0.5f, f, 0.8f, 0.22f, 0.0f);
  kick(t, 0.5f, 0.5f);
  hat(t, 0.5f, 0.2f, 0.3f, 0.12f);
  return t.finish(SoundBank::kSfxPeak);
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
    const float target = notes[i] * 0.94f;
    const float k = LowPass::coefficient(1200.0f);
    t.add(0.42f * static_cast<float>(i), env.length(), 0.0f, [&] {
      freq = target + (freq - target) * sag;
      const float x = s(a.next(freq)) + 0.6f * triangle(b.next(freq * 2.0f));
      return lp.next_fixed(x, k) * env.next() * 0.3f;
    });
  }
  return t.finish(SoundBank::kSfxPeak);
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

const SoundBank& SoundBank::Shared() {
  static const SoundBank bank = Synthesise();
  return bank;
}

std::array<SoundBank::Clip, 18> SoundBank::all() const {
  return {GameSplash, MenuMusic,  GamePlayMusic, LevelComplete, LevelFailed, ButtonPress,
          CountDown,  VirtualItemPurchase, PaintballShot, DryFire, HitMarker, PaintSplat,
          PlayerHurt, BotDowned,  Footstep,      TimerTick,     MatchWon,    MatchLost};
}

}  // namespace kit
