#pragma once
// A component that plays one clip at a time, the way engine audio sources do:
//   play()     starts the clip from its beginning, cutting off whatever was playing
//   pause()    holds the position; unpause() carries on from it
//   stop()     ends playback and rewinds
//   is_playing() is false while paused or stopped and once a non-looping clip has ended
// Playback runs in real time, not game time: the time scale does not slow it. The source stops
// when its object is deactivated or destroyed. With no audio device it keeps the same state on
// a real-time clock, silently.
//
// A spatial source is heard from where its object stands: each play() weighs it between the left
// and right ear by where it lies round the first live AudioListener, and makes it quieter with
// distance (full up to min_distance, then falling as min_distance / distance, gone at
// max_distance). Without a listener it plays as it is.
#include <chrono>
#include <cstdint>
#include <memory>

#include <glm/vec3.hpp>

#include <glm/vec2.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Component.h"
#include "platform/core/World.h"

namespace pb {

/// The ears of a world: a spatial source is placed round the first live one (on the camera).
class AudioListener : public Listed<AudioListener> {};

/// Left and right gains, and the level from distance, of a sound at `offset` from a listener
/// (in the listener's own frame: +X right, +Z ahead). Constant power across the middle.
struct SpatialMix {
  float left = 1.0f, right = 1.0f, level = 1.0f;
};
SpatialMix spatial_mix(glm::vec3 offset, float min_distance, float max_distance);

class AudioSource : public Component {
 public:
  AudioSource() = default;
  ~AudioSource() override;

  const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
  /// Giving a different clip stops the source.
  void set_clip(std::shared_ptr<const AudioClip> clip);

  /// [Limit: 0..1] values outside are clamped. Applies at once, also while playing.
  float volume() const { return volume_; }
  void set_volume(float volume);

  /// The volume group (effects or music) it answers to. Takes effect at the next play().
  AudioGroup group = AudioGroup::Effects;
  /// Heard from its object's place (see the top of this file). Takes effect at the next play().
  bool spatial = false;
  float min_distance = 2.0f;   // units
  float max_distance = 45.0f;  // units

  /// Whether the clip starts over when it ends. Takes effect at the next play().
  bool loop() const { return loop_; }
  void set_loop(bool loop) { loop_ = loop; }

  /// Starts the clip from its beginning. Does nothing without a clip, or (with a warning) while
  /// the source's object is inactive.
  void play();
  /// Holds a playing clip where it is; nothing otherwise.
  void pause();
  /// Resumes a paused clip from where it was held; nothing otherwise.
  void unpause();
  /// Ends playback and rewinds to the beginning.
  void stop();

  bool is_playing() const;
  bool is_paused() const;
  /// Seconds into the clip: where it plays or is held, 0 when stopped or ended.
  double position() const;

  void on_disable() override;
  void on_destroy() override;

 private:
  enum class State { Stopped, Playing, Paused };
  using Clock = std::chrono::steady_clock;

  /// The device channel of this source when it plays through a mixer, or nullptr.
  AudioSystem* mixer() const;
  /// True once a play that does not loop has run past the end of its clip.
  bool ended() const;
  /// Seconds played since the current play began, not wrapped.
  double elapsed() const;
  void release();

  /// The placement of this source for the current play: identity unless spatial with a listener.
  SpatialMix place() const;

  std::shared_ptr<const AudioClip> clip_;
  float volume_ = 1.0f;
  float level_ = 1.0f;  // from distance, for the current play
  bool loop_ = false;

  State state_ = State::Stopped;
  bool looping_now_ = false;  // loop_ as it was at play()
  std::shared_ptr<const AudioClip> playing_clip_;

  // Mixer playback: the channel and the AudioSystem it belongs to.
  int channel_ = -1;
  std::uint64_t channel_owner_ = 0;
  bool on_mixer_ = false;

  // Silent playback: seconds played before the last resume, and when that resume happened.
  double held_seconds_ = 0.0;
  Clock::time_point resumed_at_{};
};

}  // namespace pb
