#pragma once
// A component that plays one clip at a time, the way engine audio sources do:
//   play()     starts the clip from its beginning, cutting off whatever was playing
//   pause()    holds the position; unpause() carries on from it
//   stop()     ends playback and rewinds
//   is_playing() is false while paused or stopped and once a non-looping clip has ended
// Playback runs in real time, not game time: the time scale does not slow it. The source stops
// when its object is deactivated or destroyed. With no audio device it keeps the same state on
// a real-time clock, silently.
#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Component.h"

namespace pb {

class AudioSystem;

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

  /// The volume group the source belongs to (effects unless set). Applies at once.
  AudioBus bus() const { return bus_; }
  void set_bus(AudioBus bus);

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

  std::shared_ptr<const AudioClip> clip_;
  float volume_ = 1.0f;
  AudioBus bus_ = AudioBus::Effects;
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
