#pragma once
// Checks every synthesised clip must pass, whichever bank it comes from.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/AudioClip.h"
#include "support/AudioHelpers.h"

namespace test {

/// Present, audible, finite and peaking at (not above) its headroom `want`.
inline void expect_peaks_at(const pb::AudioClip& clip, float want) {
  const float peak = pb::peak_of(clip.samples());
  EXPECT_LE(peak, want + 1e-6f) << clip.name();
  EXPECT_GT(peak, want * 0.7f) << clip.name();  // audible, not a near-silent mistake
  EXPECT_GT(pb::rms_of(clip.samples()), peak * 0.02f) << clip.name();
  for (float s : clip.samples()) ASSERT_TRUE(std::isfinite(s)) << clip.name();
}

/// A single sound starts and ends at rest, with no click at either end.
inline void expect_at_rest_at_both_ends(const pb::AudioClip& clip) {
  const auto s = clip.samples();
  EXPECT_LT(std::fabs(s.front()), 1e-3f) << clip.name();
  EXPECT_LT(std::fabs(s.back()), 1e-3f) << clip.name();
}

}  // namespace test
