/*
 * Keeps the group and master volumes where nothing is played; setters store what unit_volume
 * returns, so reading a volume gives that result, not the raw argument.
 */
#include "platform/audio_silent/SilentAudioSystem.h"

#include "platform/core/Log.h"

namespace pb {

SilentAudioSystem::SilentAudioSystem() { log::warning("Audio: this build has no sound output; playing silently"); }

void SilentAudioSystem::set_group_volume(AudioGroup group, float volume) {
  group_volume_[static_cast<int>(group)] = unit_volume(volume);
}
float SilentAudioSystem::group_volume(AudioGroup group) const { return group_volume_[static_cast<int>(group)]; }
void SilentAudioSystem::set_master_volume(float volume) { master_ = unit_volume(volume); }

}  // namespace pb
