#pragma once
// A sound held in memory, ready to play on an AudioSource: 44,100 frames a second, stored as
// interleaved stereo floats in -1..1 (mono input is copied to both sides). Clips are immutable
// once made and shared between sources through std::shared_ptr. A deferred clip knows its length
// from the start but makes its samples only when they are first read, so a run that never plays
// a sound never pays for making it.
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace pb {

class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;  // frames per second of every clip and of the mix
  static constexpr int kChannels = 2;        // stored layout: left, right, left, right, ...

  /// `samples` holds `channels` interleaved channels [Limit: 1 or 2]. A trailing partial frame
  /// is dropped; any other channel count gives an empty clip and a logged error.
  AudioClip(std::string name, int channels, std::span<const float> samples);

  /// Convenience makers for shared clips.
  static std::shared_ptr<const AudioClip> FromMono(std::string name, std::span<const float> mono);
  static std::shared_ptr<const AudioClip> FromStereo(std::string name,
                                                     std::span<const float> interleaved);
  /// A stereo clip of `frames` frames whose interleaved samples `make` returns on the first read
  /// of samples() (once, whichever thread reads first). A result of another size is logged and
  /// cut or padded with silence to `frames`.
  static std::shared_ptr<const AudioClip> Deferred(std::string name, std::size_t frames,
                                                   std::function<std::vector<float>()> make);
  AudioClip(std::string name, std::size_t frames, std::function<std::vector<float>()> make);

  const std::string& name() const { return name_; }
  /// Number of frames (one sample per side).
  std::size_t frames() const { return frames_; }
  /// Length in seconds.
  double length() const { return static_cast<double>(frames()) / kSampleRate; }
  bool empty() const { return frames_ == 0; }
  /// Interleaved stereo samples, frames() * 2 of them.
  std::span<const float> samples() const {
    if (make_) std::call_once(made_, [this] { make_samples(); });
    return samples_;
  }

 private:
  void make_samples() const;

  std::string name_;
  std::size_t frames_ = 0;
  std::function<std::vector<float>()> make_;  // empty for a clip made from samples
  mutable std::once_flag made_;
  mutable std::vector<float> samples_;
};

/// Root mean square of a run of samples (0 for none).
float rms_of(std::span<const float> samples);
/// Largest absolute sample (0 for none).
float peak_of(std::span<const float> samples);

}  // namespace pb
