// The audio system of a build with no sound at all (the simulator's executable): it never opens a
// device, so nothing of SDL's mixer is linked or loaded. Sources find no current system and keep
// time on their own, as they do whenever no device is open. It defines every member of the
// class, so the mixer's AudioSystem.cpp is never pulled in: a member added there is added here.
#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"

namespace pb {

struct AudioSystem::Impl {
  std::string driver;
  float group_volume[2] = {1.0f, 1.0f};
};

AudioSystem::AudioSystem(const AudioSettings&) : impl_(std::make_unique<Impl>()), serial_(0) {
  log::warning("Audio: this build has no sound output; playing silently");
}
AudioSystem::~AudioSystem() = default;

AudioSystem* AudioSystem::current() { return nullptr; }
bool AudioSystem::has_device() const { return false; }
const std::string& AudioSystem::driver() const { return impl_->driver; }
int AudioSystem::channels_in_use() const { return 0; }
void AudioSystem::set_group_volume(AudioGroup group, float volume) {
  impl_->group_volume[static_cast<int>(group)] = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;
}
float AudioSystem::group_volume(AudioGroup group) const { return impl_->group_volume[static_cast<int>(group)]; }
void AudioSystem::capture_mix(bool) {}
std::vector<float> AudioSystem::captured() const { return {}; }
std::size_t AudioSystem::captured_frames() const { return 0; }
bool AudioSystem::wait_for_captured(std::size_t frames, double) const { return frames == 0; }

float AudioSystem::soft_limit(float sample) {
  // The mixer's curve, so the figure is the same in either build.
  const float magnitude = std::fabs(sample);
  if (magnitude <= kLimiterKnee) return sample;
  if (std::isnan(sample)) return 0.0f;
  constexpr float span = kLimiterCeiling - kLimiterKnee;
  return std::copysign(kLimiterKnee + span * std::tanh((magnitude - kLimiterKnee) / span), sample);
}

int AudioSystem::acquire_channel() { return -1; }
void AudioSystem::release_channel(int) {}
void AudioSystem::start(int, const AudioClip&, float, bool, AudioGroup) {}
void AudioSystem::set_pan(int, float, float) {}
void AudioSystem::halt(int) {}
void AudioSystem::pause(int) {}
void AudioSystem::resume(int) {}
void AudioSystem::set_volume(int, float) {}
bool AudioSystem::channel_busy(int) const { return false; }
std::int64_t AudioSystem::frames_mixed(int) const { return 0; }

}  // namespace pb
