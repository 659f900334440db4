// The player's settings reach the mixer: the music and effects volumes set their groups (every
// sound in play belongs to one of the two), and the master volume the whole mix, at once and
// after each change, from whichever screen changed them.
#include <gtest/gtest.h>

#include "app/PlayerSettings.h"
#include "platform/audio_sdl/MixerAudioSystem.h"
#include "platform/input/SettingsStore.h"
#include "support/TestWorld.h"

namespace {

TEST(SettingsLink, CarriesTheVolumesToTheMixerAtOnceAndOnEveryChange) {
  pb::SettingsStore& store = pb::settings_store();
  const pb::InputSettings before = store.current();
  pb::InputSettings s = before;
  s.master_volume = 0.8f;
  s.music_volume = 0.3f;
  s.effects_volume = 0.6f;
  store.set(s);

  test::TestWorld world;
  pb::MixerAudioSystem audio({.driver = "dummy", .buffer_frames = 512});
  {
    const app::SettingsLink link(world, &audio, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(audio.master_volume(), 0.8f);
    EXPECT_FLOAT_EQ(audio.group_volume(pb::AudioGroup::Music), 0.3f);
    EXPECT_FLOAT_EQ(audio.group_volume(pb::AudioGroup::Effects), 0.6f);

    // The two groups move apart: each setter reaches its own group only.
    store.set_effects_volume(0.1f);
    store.set_music_volume(0.9f);
    EXPECT_FLOAT_EQ(audio.group_volume(pb::AudioGroup::Effects), 0.1f);
    EXPECT_FLOAT_EQ(audio.group_volume(pb::AudioGroup::Music), 0.9f);
  }
  // Once the link is gone, changes no longer reach this mixer.
  store.set_effects_volume(0.5f);
  EXPECT_FLOAT_EQ(audio.group_volume(pb::AudioGroup::Effects), 0.1f);
  store.set(before);
}

}  // namespace
