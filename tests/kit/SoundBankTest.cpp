// The synthesised sounds: present, within their headroom, one-shots at rest at both ends, music
// that loops without a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "kit/SoundBank.h"

namespace {

const kit::SoundBank& bank() { return kit::SoundBank::Shared(); }

bool is_music(const pb::AudioClip& clip) {
  return &clip == bank().MenuMusic.get() || &clip == bank().GamePlayMusic.get();
}

TEST(SoundBank, EveryClipIsThereAndPeaksAtItsHeadroom) {
  std::set<std::string> names;
  for (const auto& clip : bank().all()) {
    ASSERT_TRUE(clip);
    names.insert(clip->name());
    const float peak = pb::peak_of(clip->samples());
    const float want = is_music(*clip) ? kit::SoundBank::kMusicPeak : kit::SoundBank::kSfxPeak;
    EXPECT_LE(peak, want + 1e-6f) << clip->name();
    EXPECT_GT(peak, want * 0.7f) << clip->name();  // audible, not a near-silent mistake
    EXPECT_GT(pb::rms_of(clip->samples()), peak * 0.02f) << clip->name();
    for (float s : clip->samples()) ASSERT_TRUE(std::isfinite(s)) << clip->name();
  }
  EXPECT_EQ(names.size(), bank().all().size());
}

TEST(SoundBank, ClipLengthsSuitTheirUse) {
  struct Case {
    const kit::SoundBank::Clip& clip;
    double min_seconds, max_seconds;
  };
  const Case cases[] = {{bank().ButtonPress, 0.02, 0.15},       {bank().DryFire, 0.02, 0.15},
                        {bank().PaintballShot, 0.05, 0.3},      {bank().CountDown, 0.1, 0.5},
                        {bank().VirtualItemPurchase, 0.2, 1.0}, {bank().GameSplash, 0.8, 3.0},
                        {bank().LevelComplete, 0.8, 3.0},       {bank().LevelFailed, 0.8, 3.0},
                        {bank().MenuMusic, 4.0, 20.0},          {bank().GamePlayMusic, 4.0, 20.0},
                        {bank().Footstep, 0.04, 0.2},           {bank().TimerTick, 0.03, 0.2},
                        {bank().PaintSplat, 0.05, 0.4},         {bank().MatchWon, 0.8, 3.0},
                        {bank().MatchLost, 0.8, 3.0}};
  for (const Case& c : cases) {
    EXPECT_GE(c.clip->length(), c.min_seconds) << c.clip->name();
    EXPECT_LE(c.clip->length(), c.max_seconds) << c.clip->name();
  }
}

TEST(SoundBank, SingleSoundsStartAndEndAtRest) {
  for (const auto& clip : bank().all()) {
    if (is_music(*clip)) continue;
    const auto s = clip->samples();
    EXPECT_LT(std::fabs(s.front()), 1e-3f) << clip->name();
    EXPECT_LT(std::fabs(s.back()), 1e-3f) << clip->name();
  }
}

// Across the loop point the wave steps no further than it does almost anywhere inside the clip;
// cutting notes off at the end would leave a jump there, heard as a click on every repeat.
TEST(SoundBank, MusicLoopsWithoutASeam) {
  for (const auto& clip : {bank().MenuMusic, bank().GamePlayMusic}) {
    const auto s = clip->samples();
    const std::size_t frames = clip->frames();
    for (std::size_t side = 0; side < 2; ++side) {
      std::vector<float> steps;
      for (std::size_t i = 1; i < frames; ++i)
        steps.push_back(std::fabs(s[2 * i + side] - s[2 * (i - 1) + side]));
      std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
      const float usual = steps[steps.size() * 99 / 100];
      const float seam = std::fabs(s[side] - s[2 * (frames - 1) + side]);
      EXPECT_LE(seam, usual) << clip->name() << " side " << side;
    }
  }
}

}  // namespace
