#pragma once
// The sound output of the game: opens the audio device through SDL_mixer and mixes every playing
// AudioSource on its own mixer channel. One lives for the whole run, made by the application
// before the first scene; game code never talks to it, it only uses AudioSource.
//
// What it implements:
//   - device: 44,100 Hz stereo float mix; the requested driver first ("dummy" for headless
//     runs and tests), then SDL's dummy driver when no sound device can be opened, then silence
//   - one mixer channel per audio source, taken when the source first plays, reused after it goes
//   - a soft limiter on the final mix, so many sources at full volume never leave -1..1
//   - a volume per group (effects, music) over every source of the group, applied at once
//   - a master volume over the whole mix
//   - stereo placement per channel (left and right gains), for sources placed in the world
//   - capture of the final mix for tests
//
// Without a device (or without an AudioSystem at all) sources keep their play state on a clock
// of real time, so play, pause, stop and "has the clip finished" behave the same, silently.
//
// The device pulls audio on its own thread in real time, also with the dummy driver: captured
// audio and play positions advance with the wall clock, not with the game's frames.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pb {

class AudioClip;

/// Which volume control a source answers to.
enum class AudioGroup : std::uint8_t { Effects, Music };

struct AudioSettings {
  /// SDL audio driver to open first, such as "dummy"; empty: SDL's own choice (the
  /// SDL_AUDIODRIVER environment variable, else the platform's default device).
  std::string driver;
  /// Frames mixed per device buffer [Limit: 128..8192]; smaller gives lower latency.
  int buffer_frames = 1024;
};

// AudioSystemSilent.cpp defines this class again without a mixer, for the simulator's executable
// that links no SDL: keep its members in step with these.
class AudioSystem {
 public:
  /// Opens the device as `settings` asks, falling back to the dummy driver and then to
  /// silence; each fallback is one warning in the log. Only one AudioSystem can own the device
  /// at a time: a second one made while the first lives stays silent.
  explicit AudioSystem(const AudioSettings& settings = {});
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  /// The AudioSystem that owns the device, or nullptr.
  static AudioSystem* current();

  /// True when a mixer is running (on a real device or the dummy driver).
  bool has_device() const;
  /// The SDL driver in use ("pulseaudio", "alsa", "dummy"), or "" when silent.
  const std::string& driver() const;

  /// Mixer channels taken by live audio sources.
  int channels_in_use() const;

  /// The volume of a whole group [Limit: 0..1], over each source's own; applies at once, also to
  /// sounds already playing. Both groups start at 1.
  void set_group_volume(AudioGroup group, float volume);
  float group_volume(AudioGroup group) const;
  /// [Limit: 0..1] scales the whole mix, before the limiter. Applies at once.
  void set_master_volume(float volume);
  float master_volume() const;

  // Capture of the final mix, after the limiter -----------------------------------------------
  /// Turning capture on clears what was captured before. At most kMaxCaptureSeconds are kept.
  void capture_mix(bool on);
  static constexpr double kMaxCaptureSeconds = 30.0;
  /// Interleaved stereo samples captured since capture was turned on.
  std::vector<float> captured() const;
  std::size_t captured_frames() const;
  /// Waits until at least `frames` frames have been captured, or `timeout_seconds` of real time
  /// have passed; true when the frames are there.
  bool wait_for_captured(std::size_t frames, double timeout_seconds) const;

  /// The limiter applied to every sample of the final mix: unchanged up to kLimiterKnee, then
  /// bending smoothly towards kLimiterCeiling, just below full scale.
  static float soft_limit(float sample);
  static constexpr float kLimiterKnee = 0.8f;
  static constexpr float kLimiterCeiling = 0.99f;

 private:
  friend class AudioSource;
  struct Impl;

  /// A channel for one source; -1 when silent.
  int acquire_channel();
  void release_channel(int channel);
  /// Stops the channel and starts `clip` on it from the beginning, at `volume` of its group's.
  void start(int channel, const AudioClip& clip, float volume, bool loop, AudioGroup group);
  /// Gains of the left and right side of the channel [Limit: 0..1]; 1 and 1 leave it as it is.
  void set_pan(int channel, float left, float right);
  void halt(int channel);
  void pause(int channel);
  void resume(int channel);
  void set_volume(int channel, float volume);
  /// True while the channel has audio left (also while paused).
  bool channel_busy(int channel) const;
  /// Frames the mixer has taken from the channel since its last start.
  std::int64_t frames_mixed(int channel) const;
  /// Identifies this AudioSystem among all made in the run, so a source can tell its channel
  /// came from one that has gone.
  std::uint64_t serial() const { return serial_; }

  std::unique_ptr<Impl> impl_;
  std::uint64_t serial_;
};

}  // namespace pb
