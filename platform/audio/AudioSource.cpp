#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace pb {

AudioSource::~AudioSource() { release(); }

void AudioSource::set_clip(std::shared_ptr<const AudioClip> clip) {
  if (clip == clip_) return;
  stop();  // the channel reads the old clip's samples until it is halted
  clip_ = std::move(clip);
}

void AudioSource::set_volume(float volume) {
  volume_ = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;  // NaN counts as 0
  if (AudioSystem* m = mixer()) m->set_volume(channel_, volume_);
}

void AudioSource::set_bus(AudioBus bus) {
  bus_ = bus;
  if (AudioSystem* m = mixer()) m->set_bus(channel_, bus_);
}

void AudioSource::play() {
  if (!clip_ || clip_->empty()) return;
  if (!is_live()) {
    log::warning("AudioSource on '" + object().name() + "' cannot play: its object is inactive");
    return;
  }
  AudioSystem* system = AudioSystem::current();
  if (system && channel_owner_ != system->serial()) {
    channel_ = system->acquire_channel();
    channel_owner_ = system->serial();
  }
  on_mixer_ = system && channel_ >= 0;
  state_ = State::Playing;
  looping_now_ = loop_;
  if (on_mixer_) {
    system->start(channel_, *clip_, volume_, loop_, bus_);
  } else {
    held_seconds_ = 0.0;
    resumed_at_ = Clock::now();
  }
}

void AudioSource::pause() {
  if (state_ != State::Playing) return;
  if (ended()) {
    stop();
    return;
  }
  if (AudioSystem* m = mixer())
    m->pause(channel_);
  else
    held_seconds_ = elapsed();
  state_ = State::Paused;
}

void AudioSource::unpause() {
  if (state_ != State::Paused) return;
  state_ = State::Playing;
  if (AudioSystem* m = mixer())
    m->resume(channel_);
  else
    resumed_at_ = Clock::now();
}

void AudioSource::stop() {
  if (AudioSystem* m = mixer()) m->halt(channel_);
  state_ = State::Stopped;
  held_seconds_ = 0.0;
}

bool AudioSource::is_playing() const { return state_ == State::Playing && !ended(); }

bool AudioSource::is_paused() const { return state_ == State::Paused; }

double AudioSource::position() const {
  if (state_ == State::Stopped || !clip_ || ended()) return 0.0;
  const double played = elapsed();
  const double length = clip_->length();
  return looping_now_ ? std::fmod(played, length) : std::min(played, length);
}

void AudioSource::on_disable() { stop(); }

void AudioSource::on_destroy() { release(); }

AudioSystem* AudioSource::mixer() const {
  if (!on_mixer_) return nullptr;
  AudioSystem* system = AudioSystem::current();
  return system && system->serial() == channel_owner_ ? system : nullptr;
}

bool AudioSource::ended() const {
  if (on_mixer_) {
    const AudioSystem* m = mixer();
    return !m || !m->channel_busy(channel_);  // a gone device has ended everything
  }
  return !looping_now_ && clip_ && elapsed() >= clip_->length();
}

double AudioSource::elapsed() const {
  if (on_mixer_) {
    const AudioSystem* m = mixer();
    return m ? static_cast<double>(m->frames_mixed(channel_)) / AudioClip::kSampleRate : 0.0;
  }
  double seconds = held_seconds_;
  if (state_ == State::Playing)
    seconds += std::chrono::duration<double>(Clock::now() - resumed_at_).count();
  return seconds;
}

void AudioSource::release() {
  if (AudioSystem* system = AudioSystem::current();
      system && system->serial() == channel_owner_ && channel_ >= 0)
    system->release_channel(channel_);
  channel_ = -1;
  channel_owner_ = 0;
  on_mixer_ = false;
  state_ = State::Stopped;
}

}  // namespace pb
