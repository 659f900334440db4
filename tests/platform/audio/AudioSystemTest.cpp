// The device: what reaches the final mix, the limiter, driver fallback and channel bookkeeping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "support/AudioHelpers.h"
#include "support/TestWorld.h"

namespace {

constexpr std::size_t kFrames = 4096;  // about 93 ms of mix

pb::AudioSettings dummy() { return {.driver = "dummy", .buffer_frames = 512}; }

/// The second half of a fresh capture of `frames` frames: the first half may hold a buffer that
/// was mixed before the change the test made.
std::vector<float> listen(pb::AudioSystem& system, std::size_t frames = kFrames) {
  system.capture_mix(true);
  EXPECT_TRUE(system.wait_for_captured(frames, 5.0));
  std::vector<float> mix = system.captured();
  mix.erase(mix.begin(), mix.begin() + static_cast<std::ptrdiff_t>(mix.size() / 2));
  return mix;
}

class AudioSystemTest : public ::testing::Test {
 protected:
  pb::AudioSource* speaker(std::shared_ptr<const pb::AudioClip> clip, float volume = 1.0f) {
    auto* s = world.create_object("speaker")->add<pb::AudioSource>();
    s->set_clip(std::move(clip));
    s->set_volume(volume);
    return s;
  }

  pb::AudioSystem system{dummy()};
  test::TestWorld world;
};

TEST_F(AudioSystemTest, TheMixHoldsEachPlayingSourceAtItsVolume) {
  ASSERT_EQ(system.driver(), "dummy");
  EXPECT_LT(pb::peak_of(listen(system)), 1e-6f);  // nothing plays: silence

  auto* a = speaker(test::constant_clip(0.4f, 3.0), 0.5f);
  auto* b = speaker(test::constant_clip(0.1f, 3.0));
  a->play();
  b->play();
  for (float s : listen(system)) ASSERT_NEAR(s, 0.4f * 0.5f + 0.1f, 1e-4f);

  a->set_volume(0.25f);  // applies while playing
  for (float s : listen(system)) ASSERT_NEAR(s, 0.4f * 0.25f + 0.1f, 1e-4f);

  a->pause();
  b->stop();
  EXPECT_LT(pb::peak_of(listen(system)), 1e-6f);
}

TEST_F(AudioSystemTest, ManySourcesAtFullVolumeStayInsideFullScale) {
  std::vector<pb::AudioSource*> loud;
  for (int i = 0; i < 4; ++i) loud.push_back(speaker(test::constant_clip(0.9f, 3.0)));
  for (auto* s : loud) s->play();
  const std::vector<float> mix = listen(system);
  EXPECT_LT(pb::peak_of(mix), 1.0f);
  EXPECT_GT(pb::peak_of(mix), 0.95f);  // limited, not muted
}

TEST(SoftLimit, LeavesQuietSamplesAloneAndBendsLoudOnesBelowFullScale) {
  using pb::AudioSystem;
  for (float x : {0.0f, 0.3f, -0.5f, AudioSystem::kLimiterKnee, -AudioSystem::kLimiterKnee})
    EXPECT_EQ(AudioSystem::soft_limit(x), x);

  float previous = AudioSystem::kLimiterKnee;
  for (float x = 0.81f; x < 1e6f; x *= 1.1f) {
    const float y = AudioSystem::soft_limit(x);
    if (x < 2.0f) {
      EXPECT_GT(y, previous) << x;  // louder stays louder over the range in use
    }
    EXPECT_GE(y, previous) << x;
    EXPECT_LE(y, AudioSystem::kLimiterCeiling) << x;
    EXPECT_EQ(AudioSystem::soft_limit(-x), -y);
    previous = y;
  }
  // No step at the knee.
  EXPECT_NEAR(AudioSystem::soft_limit(AudioSystem::kLimiterKnee + 1e-3f),
              AudioSystem::kLimiterKnee + 1e-3f, 1e-5f);

  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(AudioSystem::soft_limit(inf), AudioSystem::kLimiterCeiling);
  EXPECT_EQ(AudioSystem::soft_limit(-inf), -AudioSystem::kLimiterCeiling);
  EXPECT_EQ(AudioSystem::soft_limit(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST_F(AudioSystemTest, EachSourceHoldsOneChannelUntilItsObjectGoes) {
  EXPECT_EQ(pb::AudioSystem::current(), &system);
  auto* a = speaker(test::constant_clip(0.1f, 1.0));
  auto* b = speaker(test::constant_clip(0.1f, 1.0));
  EXPECT_EQ(system.channels_in_use(), 0);  // taken on first play
  a->play();
  a->play();
  b->play();
  EXPECT_EQ(system.channels_in_use(), 2);

  world.destroy(&a->object());
  world.frames(1);
  EXPECT_EQ(system.channels_in_use(), 1);
  EXPECT_TRUE(b->is_playing());
}

TEST(AudioSystemLifetime, SourcesOutliveTheDeviceAndMoveToTheNextOne) {
  test::TestWorld world;
  auto* source = world.create_object("speaker")->add<pb::AudioSource>();
  source->set_clip(test::constant_clip(0.3f, 3.0));
  {
    pb::AudioSystem first(dummy());
    source->play();
    EXPECT_TRUE(source->is_playing());
  }
  EXPECT_FALSE(source->is_playing());  // its device is gone
  source->stop();
  source->pause();

  pb::AudioSystem second(dummy());
  source->play();
  EXPECT_TRUE(source->is_playing());
  EXPECT_EQ(second.channels_in_use(), 1);
  for (float s : listen(second)) ASSERT_NEAR(s, 0.3f, 1e-4f);
}

TEST(AudioSystemOpen, FallsBackToTheDummyDriverWithOneWarning) {
  pb::LogCapture log;
  pb::AudioSystem system({.driver = "no-such-driver"});
  EXPECT_TRUE(system.has_device());
  EXPECT_EQ(system.driver(), "dummy");
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].level, pb::LogLevel::Warning);
  EXPECT_TRUE(log.contains("No sound device could be opened"));
}

TEST(AudioSystemOpen, ASecondSystemStaysSilentAndLeavesTheFirstInCharge) {
  pb::AudioSystem first(dummy());
  pb::LogCapture log;
  {
    pb::AudioSystem second(dummy());
    EXPECT_FALSE(second.has_device());
    EXPECT_EQ(second.driver(), "");
    EXPECT_FALSE(second.wait_for_captured(1, 0.05));
    EXPECT_EQ(log.entries().size(), 1u);
  }
  EXPECT_EQ(pb::AudioSystem::current(), &first);
  EXPECT_TRUE(first.has_device());
}

}  // namespace

namespace {

TEST_F(AudioSystemTest, MasterAndBusVolumesScaleTheMix) {
  auto* music = speaker(test::constant_clip(0.4f, 3.0));
  music->set_bus(pb::AudioBus::Music);
  auto* effect = speaker(test::constant_clip(0.2f, 3.0));
  music->play();
  effect->play();
  system.set_master_volume(0.5f);
  for (float s : listen(system)) ASSERT_NEAR(s, (0.4f + 0.2f) * 0.5f, 1e-4f);
  system.set_master_volume(1.0f);
  system.set_bus_volume(pb::AudioBus::Music, 0.25f);  // applies to what already plays
  for (float s : listen(system)) ASSERT_NEAR(s, 0.4f * 0.25f + 0.2f, 1e-4f);
  system.set_bus_volume(pb::AudioBus::Effects, 0.0f);
  for (float s : listen(system)) ASSERT_NEAR(s, 0.4f * 0.25f, 1e-4f);
}

}  // namespace
