#pragma once
// The sound output of the game, as the audio sources see it. One lives for the whole run, made by
// the application before the first scene; game code never talks to it, it only uses AudioSource.
// Two backends implement it, each a library of its own, and an executable makes the one it wants:
//   - MixerAudioSystem (platform/audio_sdl): SDL_mixer on a device, each source on its own channel
//   - SilentAudioSystem (platform/audio_silent): no device, nothing of SDL
//
// What every backend offers:
//   - a volume per group (effects, music) over every source of the group, applied at once
//   - a master volume over the whole mix
//   - the soft limiter on the final mix, so many sources at full volume never leave -1..1
//   - capture of the final mix for tests (empty without a device)
//
// Without a device (or without an AudioSystem at all) sources keep their play state on a clock
// of real time, so play, pause, stop and "has the clip finished" behave the same, silently.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pb {

class AudioClip;

/// Which volume control a source answers to.
enum class AudioGroup : std::uint8_t { Effects, Music };

/// The interface every backend implements; sources reach it through current().
class AudioSystem {
 public:
  virtual ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  /// The AudioSystem that owns the device, or nullptr (always nullptr with the silent backend).
  static AudioSystem* current();

  /// True when a mixer is running (on a real device or the dummy driver).
  virtual bool has_device() const = 0;
  /// The SDL driver in use ("pulseaudio", "alsa", "dummy"), or "" when silent.
  virtual const std::string& driver() const = 0;

  /// Mixer channels taken by live audio sources.
  virtual int channels_in_use() const = 0;

  /// The volume of a whole group [Limit: 0..1], over each source's own; applies at once, also to
  /// sounds already playing. Both groups start at 1.
  virtual void set_group_volume(AudioGroup group, float volume) = 0;
  virtual float group_volume(AudioGroup group) const = 0;
  /// [Limit: 0..1] scales the whole mix, before the limiter. Applies at once. Starts at 1.
  virtual void set_master_volume(float volume) = 0;
  virtual float master_volume() const = 0;

  // Capture of the final mix, after the limiter -----------------------------------------------
  /// Turning capture on clears what was captured before. At most kMaxCaptureSeconds are kept.
  virtual void capture_mix(bool on) = 0;
  static constexpr double kMaxCaptureSeconds = 30.0;
  /// Interleaved stereo samples captured since capture was turned on.
  virtual std::vector<float> captured() const = 0;
  virtual std::size_t captured_frames() const = 0;
  /// Waits until at least `frames` frames have been captured, or `timeout_seconds` of real time
  /// have passed; true when the frames are there.
  virtual bool wait_for_captured(std::size_t frames, double timeout_seconds) const = 0;

  /// The limiter applied to every sample of the final mix: unchanged up to kLimiterKnee, then
  /// bending smoothly towards kLimiterCeiling, just below full scale.
  static float soft_limit(float sample);
  static constexpr float kLimiterKnee = 0.8f;
  static constexpr float kLimiterCeiling = 0.99f;

 protected:
  AudioSystem();
  /// Makes this the system sources play on; false (and nothing changes) while another one is.
  bool claim_current();
  /// A volume brought into 0..1; NaN gives 0.
  static float unit_volume(float volume);

 private:
  friend class AudioSource;

  /// A channel for one source; -1 when silent.
  virtual int acquire_channel() = 0;
  virtual void release_channel(int channel) = 0;
  /// Stops the channel and starts `clip` on it from the beginning, at `volume` of its group's.
  virtual void start(int channel, const AudioClip& clip, float volume, bool loop, AudioGroup group) = 0;
  /// Gains of the left and right side of the channel [Limit: 0..1]; 1 and 1 leave it as it is.
  virtual void set_pan(int channel, float left, float right) = 0;
  virtual void halt(int channel) = 0;
  virtual void pause(int channel) = 0;
  virtual void resume(int channel) = 0;
  virtual void set_volume(int channel, float volume) = 0;
  /// True while the channel has audio left (also while paused).
  virtual bool channel_busy(int channel) const = 0;
  /// Frames the mixer has taken from the channel since its last start.
  virtual std::int64_t frames_mixed(int channel) const = 0;
  /// Identifies this AudioSystem among all made in the run, so a source can tell its channel
  /// came from one that has gone.
  std::uint64_t serial() const { return serial_; }

  std::uint64_t serial_;
};

}  // namespace pb
