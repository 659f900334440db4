// How a label's text fits its box: wrapping at spaces, shrinking to a floor, explicit breaks and
// rich-text tags, from the font's own metrics.
#include <gtest/gtest.h>

#include "platform/ui/TextLayout.h"

namespace {

using pb::ui::FittedText;

const pb::ui::FontMetrics& metrics() { return pb::ui::font_metrics(); }

// Gives the width of the first line only, so callers pass text without a line break.
float width_of(std::string_view text, float size, bool bold = false) {
  std::vector<float> widths;
  pb::ui::measure_lines(metrics(), text, size, bold, widths);
  return widths.front();
}

TEST(TextLayoutTest, TheFontsMetricsAreRead) {
  ASSERT_TRUE(metrics().loaded()) << "fonts-dejavu-core is a build dependency";
  EXPECT_GT(width_of("WWW", 20.0f), width_of("iii", 20.0f));
  EXPECT_GT(width_of("Paintball", 20.0f, true), width_of("Paintball", 20.0f));
  // Widths grow in proportion to the font size: twice the size is twice the width, within
  // rounding.
  EXPECT_NEAR(width_of("abc", 40.0f), 2.0f * width_of("abc", 20.0f), 1e-3f);
}

// One label and box with the expected outcome. With the widths noted below, 230 px in a box of 150
// by 60 wraps to two lines, about 46 px tall, and keeps its size. In a box of 200 by 24 a second
// line has no room, so the text shrinks to roughly 17 px.
struct FitCase {
  const char* name;
  std::string text;
  float size;
  glm::vec2 box;
  // What the fit must show.
  std::string shown;   // "" when only the size is checked
  bool shrunk;
  bool fits;
};

class FitTextTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTextTest, WrapsAtSpacesThenShrinksToTheFloor) {
  const FitCase& c = GetParam();
  FittedText fit;
  // The floor is a share of the requested size, so it moves with the case.
  const float floor = c.size * pb::ui::kShrinkFloor;
  pb::ui::fit_text(metrics(), c.text, c.size, floor, false, c.box, fit);
  if (!c.shown.empty()) {
    EXPECT_EQ(fit.shown(c.text), c.shown);
  }
  // A fit that keeps the requested size exactly counts as not shrunk.
  EXPECT_EQ(fit.font_size < c.size, c.shrunk) << fit.font_size;
  // This holds for text that does not fit as well: the fit stops at the floor and reports the
  // failure through its flag.
  EXPECT_GE(fit.font_size, floor);
  EXPECT_EQ(fit.fits, c.fits);
  if (c.fits) {
    // Half a pixel of slack allows for rounding in the measured sizes.
    EXPECT_LE(fit.width, c.box.x + 0.5f);
    EXPECT_LE(fit.height, c.box.y + 0.5f);
  }
}

// At 20 px a line of DejaVu Sans is about 23 px tall; "alpha beta gamma delta" is about 230 px.
INSTANTIATE_TEST_SUITE_P(
    , FitTextTest,
    ::testing::Values(
        FitCase{"FitsAsItStands", "alpha beta", 20.0f, {300.0f, 30.0f}, "alpha beta", false, true},
        FitCase{"WrapsAtTheLastSpaceThatFits", "alpha beta gamma delta", 20.0f, {150.0f, 60.0f},
                "alpha beta\ngamma delta", false, true},
        FitCase{"KeepsExplicitBreaks", "one\ntwo three", 20.0f, {300.0f, 60.0f}, "one\ntwo three", false, true},
        FitCase{"TagsTakeNoRoom", "<b>alpha</b> <color=red>beta</color>", 20.0f, {120.0f, 30.0f},
                "<b>alpha</b> <color=red>beta</color>", false, true},
        FitCase{"TagsStayWholeWhenTheTextWraps", "<b>alpha</b> <color=red>beta gamma</color>", 20.0f,
                {120.0f, 60.0f}, "<b>alpha</b> <color=red>beta\ngamma</color>", false, true},
        FitCase{"ShrinksWhenOneLineIsAllTheBoxHolds", "alpha beta gamma delta", 20.0f, {200.0f, 24.0f},
                "alpha beta gamma delta", true, true},
        FitCase{"ShrinksALongWordThatCannotWrap", "Unbreakablewordhere", 20.0f, {160.0f, 60.0f}, "", true, true},
        FitCase{"StopsAtTheFloorAndSaysItDoesNotFit",
                "A deliberately long label that no box of this size can hold", 20.0f, {100.0f, 24.0f}, "", true,
                false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
