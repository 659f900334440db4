#pragma once
// The audio system of a build with no sound at all: it never opens a device, so nothing of SDL's
// mixer is linked or loaded. It never becomes current(), so sources keep time on their own, as
// they do whenever no device is open; the volumes are kept, so settings read back as set.
#include <string>

#include "platform/audio/AudioSystem.h"

namespace pb {

class SilentAudioSystem final : public AudioSystem {
 public:
  SilentAudioSystem();

  bool has_device() const override { return false; }
  const std::string& driver() const override { return driver_; }
  int channels_in_use() const override { return 0; }
  void set_group_volume(AudioGroup group, float volume) override;
  float group_volume(AudioGroup group) const override;
  void set_master_volume(float volume) override;
  float master_volume() const override { return master_; }
  void capture_mix(bool) override {}
  std::vector<float> captured() const override { return {}; }
  std::size_t captured_frames() const override { return 0; }
  bool wait_for_captured(std::size_t frames, double) const override { return frames == 0; }

 private:
  int acquire_channel() override { return -1; }
  void release_channel(int) override {}
  void start(int, const AudioClip&, float, bool, AudioGroup) override {}
  void set_pan(int, float, float) override {}
  void halt(int) override {}
  void pause(int) override {}
  void resume(int) override {}
  void set_volume(int, float) override {}
  bool channel_busy(int) const override { return false; }
  std::int64_t frames_mixed(int) const override { return 0; }

  std::string driver_;
  float group_volume_[2] = {1.0f, 1.0f};
  float master_ = 1.0f;
};

}  // namespace pb
