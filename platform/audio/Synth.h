#pragma once
// A small synthesiser for sounds made in code: oscillators, envelopes, noise and a low-pass, a
// stereo track that notes are rendered into, and a few instruments built from them. Everything
// runs at the audio clip's sample rate; times are in seconds and frequencies in Hz.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace pb::synth {

constexpr float kRate = static_cast<float>(AudioClip::kSampleRate);
constexpr float kPi = 3.14159265f;

// Peak levels a finished clip is scaled to: single sounds, and music (quieter, it plays under
// everything). Several sounds at once stay clean; the mixer's limiter takes care of the rest.
constexpr float kSfxPeak = 0.5f;
constexpr float kMusicPeak = 0.35f;

// Note frequencies in Hz.
constexpr float A2 = 110.00f, C3 = 130.81f, F2 = 87.31f, G2 = 98.00f;
constexpr float F3 = 174.61f, G3 = 196.00f, A3 = 220.00f, B3 = 246.94f;
constexpr float C4 = 261.63f, D4 = 293.66f, E4 = 329.63f, F4 = 349.23f, Fs4 = 369.99f;
constexpr float G4 = 392.00f, C5 = 523.25f, E5 = 659.26f, G5 = 783.99f;
constexpr float B5 = 987.77f, C6 = 1046.50f, E6 = 1318.51f;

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

inline const SineTable& sine() {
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
void bell(Track& t, float start, float freq, float duration, float amp, float pan, float tau = 0.35f);
/// Soft pad: two slightly detuned triangles through a low-pass; slow attack and release.
void pad(Track& t, float start, float freq, float duration, float amp, float pan);
/// Plucked note: a triangle with a touch of its octave, quick decay.
void pluck(Track& t, float start, float freq, float duration, float amp, float pan, float tau = 0.15f);
/// Bass: sine with its second harmonic, low-passed triangle for body.
void bass(Track& t, float start, float freq, float duration, float amp);
/// Kick drum: a sine falling from 150 to 45 Hz.
void kick(Track& t, float start, float amp);
/// Snare: low-passed noise over a short 185 Hz body.
void snare(Track& t, float start, float amp, float pan);
/// Closed hat: noise minus its low-passed self leaves the hiss.
void hat(Track& t, float start, float amp, float pan, float tau = 0.025f);
/// Brassy note: a sawtooth-like sum of harmonics through a low-pass that opens as it swells.
void horn(Track& t, float start, float freq, float duration, float amp, float pan);

/// A clip of `seconds` whose samples `make` renders the first time they are read.
inline std::shared_ptr<const AudioClip> deferred(const char* name, float seconds, std::vector<float> (*make)()) {
  return AudioClip::Deferred(name, Track::frames_for(seconds), make);
}

}  // namespace pb::synth
