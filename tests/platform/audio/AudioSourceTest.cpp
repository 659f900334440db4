// Play, pause, unpause, stop and the end of a clip, the same through the mixer (dummy driver) and
// with no audio device at all.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "platform/audio/AudioSource.h"
#include "platform/audio_sdl/MixerAudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "support/AudioHelpers.h"
#include "support/TestWorld.h"

namespace {

// Mixer plays through a real MixerAudioSystem; Silent never makes one, so the source has to keep
// time without it.
enum class Output { Mixer, Silent };

class AudioSourceTest : public ::testing::TestWithParam<Output> {
 protected:
  void SetUp() override {
    // In a Silent run the optional stays empty, which later code tests with `if (system)`. If the
    // assertion fails, gtest skips the test body, so no test runs with a null source.
    if (GetParam() == Output::Mixer) {
      system.emplace(pb::AudioSettings{.driver = "dummy", .buffer_frames = 512});
      ASSERT_TRUE(system->has_device());
    }
    source = world.create_object("speaker")->add<pb::AudioSource>();
    source->set_clip(long_clip);
  }

  /// Waits until the source has played at least `seconds` of its clip.
  bool played(double seconds) const {
    // Keep `seconds` well below the clip's 3.0: position goes back to 0 when a clip ends, so a
    // later mark might never be seen.
    return test::wait_until([&] { return source->position() >= seconds; });
  }

  std::optional<pb::MixerAudioSystem> system;  // made first, so sources go before it
  test::TestWorld world;
  std::shared_ptr<const pb::AudioClip> long_clip = test::constant_clip(0.2f, 3.0, "long");
  pb::AudioSource* source = nullptr;
};

TEST_P(AudioSourceTest, PlayStartsFromTheBeginningAndCutsOffWhatWasPlaying) {
  EXPECT_FALSE(source->is_playing());
  source->play();
  EXPECT_TRUE(source->is_playing());
  ASSERT_TRUE(played(0.3));

  source->play();
  EXPECT_TRUE(source->is_playing());
  // At least 0.3 s had been played, so a position under 0.2 can only come from a restart. A second
  // play() that was ignored would leave it at 0.3 or more.
  EXPECT_LT(source->position(), 0.2);
}

TEST_P(AudioSourceTest, PauseHoldsThePositionAndUnpauseGoesOnFromIt) {
  source->play();
  ASSERT_TRUE(played(0.2));
  source->pause();
  EXPECT_FALSE(source->is_playing());
  EXPECT_TRUE(source->is_paused());
  const double held = source->position();
  EXPECT_GE(held, 0.2);
  // A source still running would move on by about 0.1 s during this sleep, so the exact comparison
  // below shows that its clock stands still.
  test::sleep_seconds(0.1);
  EXPECT_EQ(source->position(), held);

  source->unpause();
  EXPECT_TRUE(source->is_playing());
  // Time may pass between the two calls, so the position may already be past `held`. A restart
  // from zero would fall below it, as `held` is at least 0.2.
  EXPECT_GE(source->position(), held);
  EXPECT_TRUE(played(held + 0.05));
}

TEST_P(AudioSourceTest, StopRewindsAndLeavesNothingToUnpause) {
  source->play();
  ASSERT_TRUE(played(0.1));
  source->stop();
  EXPECT_FALSE(source->is_playing());
  EXPECT_EQ(source->position(), 0.0);
  source->unpause();
  EXPECT_FALSE(source->is_playing());

  source->pause();  // on a stopped source: stays stopped
  source->unpause();
  EXPECT_FALSE(source->is_playing());
}

TEST_P(AudioSourceTest, ANonLoopingClipEndsAndALoopingOneGoesRound) {
  const auto blip = test::constant_clip(0.2f, 0.05, "blip");
  source->set_clip(blip);
  source->play();
  EXPECT_TRUE(test::wait_until([&] { return !source->is_playing(); }));
  // Running out leaves the same state as stop(): not playing and rewound to 0.
  EXPECT_EQ(source->position(), 0.0);
  source->unpause();  // an ended clip is stopped, not paused
  EXPECT_FALSE(source->is_playing());

  source->set_loop(true);
  source->play();
  // The looping source's position wraps round and can't tell how much time has passed, so a second
  // source on the long clip serves as the clock: 0.2 s is four rounds of 0.05 s.
  auto* other = world.create_object("clock")->add<pb::AudioSource>();
  other->set_clip(long_clip);
  other->play();
  // Four lengths of the blip later it still plays, somewhere inside its clip.
  EXPECT_TRUE(test::wait_until([&] { return other->position() >= 0.2; }));
  EXPECT_TRUE(source->is_playing());
  EXPECT_LT(source->position(), blip->length());
}

TEST_P(AudioSourceTest, ANewClipStopsTheSourceAndNoClipPlaysNothing) {
  source->play();
  source->set_clip(long_clip);  // the same clip again changes nothing
  EXPECT_TRUE(source->is_playing());
  source->set_clip(test::constant_clip(0.1f, 1.0));
  EXPECT_FALSE(source->is_playing());

  source->set_clip(nullptr);
  source->play();
  EXPECT_FALSE(source->is_playing());
}

TEST_P(AudioSourceTest, DeactivatingOrDestroyingTheObjectStopsIt) {
  source->play();
  source->object().set_active(false);
  EXPECT_FALSE(source->is_playing());

  // The capture must exist before play() for the refusal to be recorded in it.
  pb::LogCapture log;
  source->play();
  EXPECT_FALSE(source->is_playing());
  EXPECT_TRUE(log.contains("AudioSource on 'speaker' cannot play: its object is inactive"));

  source->object().set_active(true);
  source->play();
  EXPECT_TRUE(source->is_playing());
  world.destroy(&source->object());
  // Destruction takes effect at the end of a frame, so the channel count is read only after one
  // has run.
  world.frames(1);
  if (system) {
    EXPECT_EQ(system->channels_in_use(), 0);
  }
}

// gtest puts this text into the test's name, so each value needs its own, made of letters, digits
// or underscores.
std::string output_name(const ::testing::TestParamInfo<Output>& param) {
  return param.param == Output::Mixer ? "Mixer" : "Silent";
}
INSTANTIATE_TEST_SUITE_P(Outputs, AudioSourceTest, ::testing::Values(Output::Mixer, Output::Silent),
                         output_name);

TEST(AudioSourceVolume, IsClampedToZeroToOne) {
  test::TestWorld world;
  auto* source = world.create_object("speaker")->add<pb::AudioSource>();
  // NaN fails every comparison, so a plain min/max clamp could let it through; here it has to
  // become 0.
  const std::pair<float, float> cases[] = {
      {0.25f, 0.25f}, {1.5f, 1.0f}, {-0.2f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const auto& [given, kept] : cases) {
    source->set_volume(given);
    EXPECT_EQ(source->volume(), kept) << "given " << given;
  }
}

}  // namespace
