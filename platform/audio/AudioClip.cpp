/*
 * Holds a sound as interleaved stereo samples, whatever form it came in, and measures loudness.
 * Samples are either copied in at construction or produced later by a callback, with the frame
 * count fixed beforehand.
 */
#include "platform/audio/AudioClip.h"

#include <cmath>

#include "platform/core/Log.h"

namespace pb {

AudioClip::AudioClip(std::string name, int channels, std::span<const float> samples)
    : name_(std::move(name)) {
  if (channels == 2) {
    // An odd last sample has no partner and is dropped: 7 samples become 3 frames.
    samples_.assign(samples.begin(),
                    samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2 * 2));
  } else if (channels == 1) {
    // Each mono sample goes to both sides: a, b becomes a, a, b, b.
    samples_.resize(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
      samples_[2 * i] = samples_[2 * i + 1] = samples[i];
  } else {
    log::error("AudioClip '" + name_ + "' has " + std::to_string(channels) +
               " channels; only mono and stereo are played, so the clip is empty");
  }
  // An unsupported channel count leaves no samples, hence 0 frames.
  frames_ = samples_.size() / kChannels;
}

AudioClip::AudioClip(std::string name, std::size_t frames, std::function<std::vector<float>()> make)
    : name_(std::move(name)), frames_(frames), make_(std::move(make)) {}

void AudioClip::make_samples() const {
  samples_ = make_();
  // The length was announced before the samples existed, so they are fitted to it: a short result
  // is padded with silence, a long one is cut.
  if (samples_.size() != frames_ * kChannels) {
    log::error("AudioClip '" + name_ + "' was made with " + std::to_string(samples_.size()) +
               " samples instead of " + std::to_string(frames_ * kChannels) + "; fitted to its length");
    samples_.resize(frames_ * kChannels, 0.0f);
  }
}

std::shared_ptr<const AudioClip> AudioClip::Deferred(std::string name, std::size_t frames,
                                                     std::function<std::vector<float>()> make) {
  return std::make_shared<const AudioClip>(std::move(name), frames, std::move(make));
}

std::shared_ptr<const AudioClip> AudioClip::FromMono(std::string name,
                                                     std::span<const float> mono) {
  return std::make_shared<const AudioClip>(std::move(name), 1, mono);
}

std::shared_ptr<const AudioClip> AudioClip::FromStereo(std::string name,
                                                       std::span<const float> interleaved) {
  return std::make_shared<const AudioClip>(std::move(name), 2, interleaved);
}

float rms_of(std::span<const float> samples) {
  if (samples.empty()) return 0.0f;
  // Summing in double keeps small squares from being lost in a long clip's total.
  double sum = 0.0;
  for (float s : samples) sum += static_cast<double>(s) * s;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

float peak_of(std::span<const float> samples) {
  float peak = 0.0f;
  // fmax passes over a NaN sample, so one doesn't spoil the peak.
  for (float s : samples) peak = std::fmax(peak, std::fabs(s));
  return peak;
}

}  // namespace pb
