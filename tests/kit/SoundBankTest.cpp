// The kit's synthesised sounds: present, within their headroom, one-shots at rest at both ends,
// music that loops without a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "kit/SoundBank.h"
#include "support/SoundChecks.h"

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
    test::expect_peaks_at(*clip, is_music(*clip) ? kit::SoundBank::kMusicPeak : kit::SoundBank::kSfxPeak);
  }
  EXPECT_EQ(names.size(), bank().all().size());
}

TEST(SoundBank, ClipLengthsSuitTheirUse) {
  struct Case {
    const kit::SoundBank::Clip& clip;
    double min_seconds, max_seconds;
  };
  const Case cases[] = {{bank().ButtonPress, 0.02, 0.15},       {bank().CountDown, 0.1, 0.5},
                        {bank().VirtualItemPurchase, 0.2, 1.0}, {bank().GameSplash, 0.8, 3.0},
                        {bank().LevelComplete, 0.8, 3.0},       {bank().LevelFailed, 0.8, 3.0},
                        {bank().MenuMusic, 4.0, 20.0},          {bank().GamePlayMusic, 4.0, 20.0}};
  for (const Case& c : cases) {
    EXPECT_GE(c.clip->length(), c.min_seconds) << c.clip->name();
    EXPECT_LE(c.clip->length(), c.max_seconds) << c.clip->name();
  }
}

TEST(SoundBank, SingleSoundsStartAndEndAtRest) {
  for (const auto& clip : bank().all()) {
    if (!is_music(*clip)) test::expect_at_rest_at_both_ends(*clip);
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
