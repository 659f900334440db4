#pragma once
// The audio system on SDL_mixer: opens the audio device and mixes every playing AudioSource on its
// own mixer channel. SDL stays private to this library.
//
// What it implements, over AudioSystem's own:
//   - device: 44,100 Hz stereo float mix; the requested driver first ("dummy" for headless
//     runs and tests), then SDL's dummy driver when no sound device can be opened, then silence
//   - one mixer channel per audio source, taken when the source first plays, reused after it goes
//   - stereo placement per channel (left and right gains), for sources placed in the world
//
// The device pulls audio on its own thread in real time, also with the dummy driver: captured
// audio and play positions advance with the wall clock, not with the game's frames.
#include <memory>
#include <string>

#include "platform/audio/AudioSystem.h"

namespace pb {

struct AudioSettings {
  /// SDL audio driver to open first, such as "dummy"; empty: SDL's own choice (the
  /// SDL_AUDIODRIVER environment variable, else the platform's default device).
  std::string driver;
  /// Frames mixed per device buffer [Limit: 128..8192]; smaller gives lower latency.
  int buffer_frames = 1024;
};

class MixerAudioSystem final : public AudioSystem {
 public:
  /// Opens the device as `settings` asks, falling back to the dummy driver and then to
  /// silence; each fallback is one warning in the log. Only one AudioSystem can own the device
  /// at a time: a second one made while the first lives stays silent.
  explicit MixerAudioSystem(const AudioSettings& settings = {});
  ~MixerAudioSystem() override;

  bool has_device() const override;
  const std::string& driver() const override;
  int channels_in_use() const override;
  void set_group_volume(AudioGroup group, float volume) override;
  float group_volume(AudioGroup group) const override;
  void set_master_volume(float volume) override;
  float master_volume() const override;
  void capture_mix(bool on) override;
  std::vector<float> captured() const override;
  std::size_t captured_frames() const override;
  bool wait_for_captured(std::size_t frames, double timeout_seconds) const override;

 private:
  struct Impl;

  int acquire_channel() override;
  void release_channel(int channel) override;
  void start(int channel, const AudioClip& clip, float volume, bool loop, AudioGroup group) override;
  void set_pan(int channel, float left, float right) override;
  void halt(int channel) override;
  void pause(int channel) override;
  void resume(int channel) override;
  void set_volume(int channel, float volume) override;
  bool channel_busy(int channel) const override;
  std::int64_t frames_mixed(int channel) const override;

  std::unique_ptr<Impl> impl_;
};

}  // namespace pb
