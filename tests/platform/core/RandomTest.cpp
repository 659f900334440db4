/*
 * Checks that draws repeat for the same seed, stay below an exclusive upper bound and can be
 * preceded by values queued by hand.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/Random.h"

namespace {

TEST(RandomTest, SameSeedGivesTheSameDraws) {
  pb::Random a(1234);
  pb::Random b(1234);
  pb::Random c(1235);
  std::vector<int> da;
  std::vector<int> db;
  std::vector<int> dc;
  for (int i = 0; i < 200; ++i) {
    da.push_back(a.range(0, 7));
    db.push_back(b.range(0, 7));
    dc.push_back(c.range(0, 7));
  }
  EXPECT_EQ(da, db);
  // Neighbouring seeds may agree on single draws, so whole lists of 200 are compared.
  EXPECT_NE(da, dc);
}

TEST(RandomTest, RangeCoversZeroToBoundExclusive) {
  pb::Random r(9);
  std::set<int> seen;
  for (int i = 0; i < 1000; ++i) {
    const int v = r.range(0, 4);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 4);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(r.range(5, 5), 5) << "an empty range gives its lower end";
}

TEST(RandomTest, ForcedValuesComeFirstClampedIntoRange) {
  pb::Random r(9);
  r.push_next(3);
  r.push_next(99);
  EXPECT_EQ(r.range(0, 10), 3);
  // The upper bound is exclusive, so 99 is clamped to 9, not 10.
  EXPECT_EQ(r.range(0, 10), 9);
}

}  // namespace
