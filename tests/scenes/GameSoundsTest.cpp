// The match's synthesised sounds: present, within their headroom, at rest at both ends, of lengths
// that suit their use; and every sound of the game at once stays inside full scale.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kit/SoundBank.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio_sdl/MixerAudioSystem.h"
#include "platform/core/Object.h"
#include "scenes/GameSounds.h"
#include "support/SoundChecks.h"
#include "support/TestWorld.h"

namespace {

const scenes::GameSounds& sounds() { return scenes::GameSounds::Shared(); }

TEST(GameSounds, EveryClipIsThereAtItsHeadroomAndAtRestAtBothEnds) {
  std::set<std::string> names;
  for (const auto& clip : sounds().all()) {
    ASSERT_TRUE(clip);
    names.insert(clip->name());
    test::expect_peaks_at(*clip, scenes::GameSounds::kSfxPeak);
    test::expect_at_rest_at_both_ends(*clip);
  }
  EXPECT_EQ(names.size(), sounds().all().size());
}

TEST(GameSounds, ClipLengthsSuitTheirUse) {
  struct Case {
    const scenes::GameSounds::Clip& clip;
    double min_seconds, max_seconds;
  };
  const Case cases[] = {{sounds().DryFire, 0.02, 0.15},  {sounds().PaintballShot, 0.05, 0.3},
                        {sounds().Footstep, 0.04, 0.2},  {sounds().TimerTick, 0.03, 0.2},
                        {sounds().PaintSplat, 0.05, 0.4}, {sounds().MatchWon, 0.8, 3.0},
                        {sounds().MatchLost, 0.8, 3.0}};
  for (const Case& c : cases) {
    EXPECT_GE(c.clip->length(), c.min_seconds) << c.clip->name();
    EXPECT_LE(c.clip->length(), c.max_seconds) << c.clip->name();
  }
}

// Every clip of the kit and the match at once at full volume, as a worst case of music, interface
// and guns together: the mix stays inside full scale.
TEST(GameSounds, EverySoundAtOnceStaysInsideFullScale) {
  pb::MixerAudioSystem audio{{.driver = "dummy", .buffer_frames = 512}};
  test::TestWorld world;
  std::vector<pb::Object*> objects;
  std::vector<pb::AudioSource*> sources;
  const auto add = [&](const auto& clips) {
    for (const auto& clip : clips) {
      auto* s = world.create_object(clip->name())->template add<pb::AudioSource>();
      s->set_clip(clip);
      sources.push_back(s);
    }
  };
  add(kit::SoundBank::Shared().all());
  add(sounds().all());
  audio.capture_mix(true);
  for (auto* s : sources) s->play();
  ASSERT_TRUE(audio.wait_for_captured(pb::AudioClip::kSampleRate / 2, 5.0));
  const float peak = pb::peak_of(audio.captured());
  EXPECT_LT(peak, 1.0f);
  EXPECT_GT(peak, 0.5f);
}

}  // namespace
