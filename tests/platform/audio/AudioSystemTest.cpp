// The device: what reaches the final mix, the limiter, driver fallback and channel bookkeeping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "platform/audio/AudioSource.h"
#include "platform/audio_sdl/MixerAudioSystem.h"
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

  pb::MixerAudioSystem system{dummy()};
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

// Mean level of each side of an interleaved stereo mix.
std::pair<float, float> sides(const std::vector<float>& mix) {
  double l = 0.0, r = 0.0;
  for (std::size_t i = 0; i + 1 < mix.size(); i += 2) {
    l += std::fabs(mix[i]);
    r += std::fabs(mix[i + 1]);
  }
  const double n = static_cast<double>(mix.size() / 2);
  return {static_cast<float>(l / n), static_cast<float>(r / n)};
}

// A source placed in the world is heard from where it stands round the listener: to the left
// in the left ear, ahead in both alike, and quieter the farther it is.
TEST_F(AudioSystemTest, SpatialSourcesPanTowardTheirSideAndFadeWithDistance) {
  pb::Object* ears = world.create_object("ears");
  ears->transform().set_position({10.0f, 0.0f, 0.0f});
  // Turned to face -X: its left is +Z.
  ears->transform().set_rotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 1, 0)));
  ears->add<pb::AudioListener>();
  auto* s = speaker(test::constant_clip(0.4f, 3.0));
  s->spatial = true;
  s->min_distance = 2.0f;

  struct Case {
    glm::vec3 offset;  // from the ears, in their frame: +X right, +Z ahead
    int side;          // -1 louder left, 0 alike, 1 louder right
  };
  const Case cases[] = {{{-5, 0, 0}, -1}, {{5, 0, 0}, 1}, {{0, 0, 5}, 0}, {{0, 0, -5}, 0}, {{-3, 0, 4}, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << ", " << c.offset.z);
    s->object().transform().set_position(ears->transform().transform_point(c.offset));
    s->play();
    const auto [left, right] = sides(listen(system));
    EXPECT_GT(left + right, 0.05f);
    if (c.side < 0) {
      EXPECT_GT(left, 2.0f * right);
    } else if (c.side > 0) {
      EXPECT_GT(right, 2.0f * left);
    } else {
      EXPECT_NEAR(left, right, 0.02f * (left + right));
    }
  }

  float previous = 1e9f;
  for (float d : {1.0f, 4.0f, 8.0f, 16.0f}) {
    s->object().transform().set_position(ears->transform().transform_point({0, 0, d}));
    s->play();
    const auto [left, right] = sides(listen(system));
    EXPECT_LT(left + right, previous) << d << " units away is no quieter";
    previous = left + right;
  }
  s->object().transform().set_position(ears->transform().transform_point({0, 0, 60}));
  s->play();
  EXPECT_LT(pb::peak_of(listen(system)), 1e-4f) << "beyond max_distance it is not heard";

  s->spatial = false;  // a plain source ignores where it is
  s->play();
  for (float x : listen(system)) ASSERT_NEAR(x, 0.4f, 1e-4f);
}

// The effects group's volume lies over every effects source at once, also over one that plays.
TEST_F(AudioSystemTest, GroupVolumeScalesItsSourcesWhilePlaying) {
  auto* effect = speaker(test::constant_clip(0.4f, 3.0), 0.5f);
  auto* music = speaker(test::constant_clip(0.1f, 3.0));
  music->group = pb::AudioGroup::Music;
  effect->play();
  music->play();
  system.set_group_volume(pb::AudioGroup::Effects, 0.5f);
  for (float x : listen(system)) ASSERT_NEAR(x, 0.4f * 0.5f * 0.5f + 0.1f, 1e-3f);
  system.set_group_volume(pb::AudioGroup::Music, 0.0f);
  for (float x : listen(system)) ASSERT_NEAR(x, 0.1f, 1e-3f);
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
    pb::MixerAudioSystem first(dummy());
    source->play();
    EXPECT_TRUE(source->is_playing());
  }
  EXPECT_FALSE(source->is_playing());  // its device is gone
  source->stop();
  source->pause();

  pb::MixerAudioSystem second(dummy());
  source->play();
  EXPECT_TRUE(source->is_playing());
  EXPECT_EQ(second.channels_in_use(), 1);
  for (float s : listen(second)) ASSERT_NEAR(s, 0.3f, 1e-4f);
}

TEST(AudioSystemOpen, FallsBackToTheDummyDriverWithOneWarning) {
  pb::LogCapture log;
  pb::MixerAudioSystem system({.driver = "no-such-driver"});
  EXPECT_TRUE(system.has_device());
  EXPECT_EQ(system.driver(), "dummy");
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].level, pb::LogLevel::Warning);
  EXPECT_TRUE(log.contains("No sound device could be opened"));
}

TEST(AudioSystemOpen, ASecondSystemStaysSilentAndLeavesTheFirstInCharge) {
  pb::MixerAudioSystem first(dummy());
  pb::LogCapture log;
  {
    pb::MixerAudioSystem second(dummy());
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

TEST_F(AudioSystemTest, TheMasterVolumeScalesTheWholeMixOverTheGroups) {
  auto* music = speaker(test::constant_clip(0.4f, 3.0));
  music->group = pb::AudioGroup::Music;
  auto* effect = speaker(test::constant_clip(0.2f, 3.0));
  music->play();
  effect->play();
  system.set_master_volume(0.5f);
  for (float s : listen(system)) ASSERT_NEAR(s, (0.4f + 0.2f) * 0.5f, 1e-4f);
  system.set_group_volume(pb::AudioGroup::Music, 0.25f);
  for (float s : listen(system)) ASSERT_NEAR(s, (0.4f * 0.25f + 0.2f) * 0.5f, 1e-4f);
  system.set_master_volume(-1.0f);  // kept inside 0..1
  EXPECT_LT(pb::peak_of(listen(system)), 1e-6f);
}

}  // namespace
