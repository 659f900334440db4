#pragma once
// A sound held in memory, ready to play on an AudioSource: 44,100 frames a second, stored as
// interleaved stereo floats in -1..1 (mono input is copied to both sides). Clips are immutable
// once made and shared between sources through std::shared_ptr.
#include <cstddef>
#include <memory>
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

  const std::string& name() const { return name_; }
  /// Number of frames (one sample per side).
  std::size_t frames() const { return samples_.size() / kChannels; }
  /// Length in seconds.
  double length() const { return static_cast<double>(frames()) / kSampleRate; }
  bool empty() const { return samples_.empty(); }
  /// Interleaved stereo samples, frames() * 2 of them.
  std::span<const float> samples() const { return samples_; }

 private:
  std::string name_;
  std::vector<float> samples_;
};

/// Root mean square of a run of samples (0 for none).
float rms_of(std::span<const float> samples);
/// Largest absolute sample (0 for none).
float peak_of(std::span<const float> samples);

}  // namespace pb
