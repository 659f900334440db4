/*
 * Runs each source as a small state machine (stopped, playing, paused) on top of one of two
 * backends: a channel of the current AudioSystem, or a steady clock when there is none. play()
 * picks the backend and records it in on_mixer_, and the other methods follow that choice through
 * mixer(), ended() and elapsed(). The channel is taken at the first play, kept across later plays
 * and given back by release(). It is stored with its system's serial, so an index from a system
 * that has gone is not used on a later one.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace pb {

// With distances 2 and 45, an offset of (3, 0, 4) gives d = 5 and level 2 / 5 = 0.4, with no fade
// yet. The side is 3 / 5 = 0.6, so the angle is about 1.257, left is about 0.44, and right would
// be 1.34 but is capped at 1.
SpatialMix spatial_mix(glm::vec3 offset, float min_distance, float max_distance) {
  SpatialMix m;
  const float d = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
  // These floors keep the divisions by near and far below away from zero, whatever distances the
  // source was given.
  const float near = std::max(min_distance, 1e-3f);
  const float far = std::max(max_distance, near * 1.01f);
  m.level = d <= near ? 1.0f : near / d;
  // Fades to nothing over the last quarter before max_distance.
  const float fade = std::clamp((far - d) / (0.25f * far), 0.0f, 1.0f);
  m.level *= fade * fade * (3.0f - 2.0f * fade);
  // Side to side by the direction in the horizontal plane; close sounds stay nearer the middle.
  const float flat = std::sqrt(offset.x * offset.x + offset.z * offset.z);
  const float side = flat > 1e-4f ? offset.x / flat : 0.0f;
  const float pan = side * std::min(1.0f, d / near);
  const float angle = (pan + 1.0f) * 0.785398163f;  // 0 left .. pi/2 right
  m.left = std::min(1.0f, 1.41421356f * std::cos(angle));
  m.right = std::min(1.0f, 1.41421356f * std::sin(angle));
  return m;
}

AudioSource::~AudioSource() { release(); }

SpatialMix AudioSource::place() const {
  if (!spatial) return {};
  const LiveList<AudioListener>* listeners = world().find_live_list<AudioListener>();
  if (!listeners || listeners->empty()) return {};
  const Transform& ears = listeners->items().front()->transform();
  return spatial_mix(ears.inverse_transform_point(transform().position()), min_distance, max_distance);
}

void AudioSource::set_clip(std::shared_ptr<const AudioClip> clip) {
  if (clip == clip_) return;
  stop();  // the channel reads the old clip's samples until it is halted
  clip_ = std::move(clip);
}

void AudioSource::set_volume(float volume) {
  volume_ = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;  // NaN counts as 0
  if (AudioSystem* m = mixer()) m->set_volume(channel_, volume_ * level_);
}

void AudioSource::play() {
  if (!clip_ || clip_->empty()) return;
  if (!is_live()) {
    log::warning("AudioSource on '" + object().name() + "' cannot play: its object is inactive");
    return;
  }
  AudioSystem* system = AudioSystem::current();
  // A differing serial means the stored channel belongs to no system or to an earlier one, so a
  // new one is taken.
  if (system && channel_owner_ != system->serial()) {
    channel_ = system->acquire_channel();
    channel_owner_ = system->serial();
  }
  on_mixer_ = system && channel_ >= 0;
  state_ = State::Playing;
  // The mixer is told once, at start, whether to loop. ended() and position() use this copy, so a
  // later set_loop() cannot make them disagree with what is sounding.
  looping_now_ = loop_;
  if (on_mixer_) {
    const SpatialMix mix = place();
    level_ = mix.level;
    system->start(channel_, *clip_, volume_ * level_, loop_, group);
    system->set_pan(channel_, mix.left, mix.right);
  } else {
    held_seconds_ = 0.0;
    resumed_at_ = Clock::now();
  }
}

void AudioSource::pause() {
  if (state_ != State::Playing) return;
  // A clip that has already run out becomes stopped, so it cannot be reported as paused.
  if (ended()) {
    stop();
    return;
  }
  // On the clock, elapsed() must be read while state_ is still Playing, since only then does it
  // add the time since resumed_at_.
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
  // A looping 2 s clip that has played for 5.5 s is at 1.5 s. play() refuses empty clips, so the
  // length is above zero here.
  return looping_now_ ? std::fmod(played, length) : std::min(played, length);
}

void AudioSource::on_disable() { stop(); }

void AudioSource::on_destroy() { release(); }

AudioSystem* AudioSource::mixer() const {
  if (!on_mixer_) return nullptr;
  AudioSystem* system = AudioSystem::current();
  return system && system->serial() == channel_owner_ ? system : nullptr;
}

// Callers check state_ first, because a stopped source gives true on the mixer but false on the
// clock.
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

// Can run twice, from on_destroy() and the destructor: the first call clears the channel, so the
// second finds nothing to give back. An owner of 0 matches no mixer system, as their serials start
// at 1.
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
