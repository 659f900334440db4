// The silent backend: it opens nothing, never becomes the system sources play on, and keeps the
// volumes it is given the way the mixer does.
#include <gtest/gtest.h>

#include <limits>

#include "platform/audio/AudioSource.h"
#include "platform/audio_silent/SilentAudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "support/AudioHelpers.h"
#include "support/TestWorld.h"

namespace {

TEST(SilentAudioSystem, HasNoDeviceAndSourcesKeepTimeOnTheirOwn) {
  pb::SilentAudioSystem audio;
  EXPECT_FALSE(audio.has_device());
  EXPECT_EQ(audio.driver(), "");
  // The silent system is alive here and still isn't the current one, so the source below runs on
  // its own clock.
  EXPECT_EQ(pb::AudioSystem::current(), nullptr);

  test::TestWorld world;
  auto* source = world.create_object("speaker")->add<pb::AudioSource>();
  source->set_clip(test::constant_clip(0.2f, 3.0, "long"));
  source->play();
  EXPECT_TRUE(source->is_playing());
  EXPECT_TRUE(test::wait_until([&] { return source->position() > 0.0; }));
  EXPECT_EQ(audio.channels_in_use(), 0);
  audio.capture_mix(true);
  // Capture can be switched on, but nothing is ever mixed: the buffer stays empty and the wait has
  // to give up and return false.
  EXPECT_TRUE(audio.captured().empty());
  EXPECT_FALSE(audio.wait_for_captured(1, 0.01));
  source->stop();
  EXPECT_FALSE(source->is_playing());
}

TEST(SilentAudioSystem, VolumesAreKeptInsideZeroToOne) {
  pb::SilentAudioSystem audio;
  EXPECT_EQ(audio.master_volume(), 1.0f);
  EXPECT_EQ(audio.group_volume(pb::AudioGroup::Music), 1.0f);
  // Each case writes the master and the effects volume alike. 0.25 lies in range and is kept, 2
  // drops to 1, -1 rises to 0, and NaN, which no comparison can place, becomes 0.
  const struct {
    float set, kept;
  } cases[] = {{0.25f, 0.25f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const auto& c : cases) {
    audio.set_master_volume(c.set);
    audio.set_group_volume(pb::AudioGroup::Effects, c.set);
    EXPECT_EQ(audio.master_volume(), c.kept) << c.set;
    EXPECT_EQ(audio.group_volume(pb::AudioGroup::Effects), c.kept) << c.set;
  }
  // Music was never set, so a value other than 1 would mean that the effects volume had spilled
  // into another group.
  EXPECT_EQ(audio.group_volume(pb::AudioGroup::Music), 1.0f);
}

}  // namespace
