/*
 * Checks the path from text and widgets to the vertices the UI draws: UTF-8 decoding, font
 * metrics, rich text and colour parsing first, then whole batches. The batch tests place widgets
 * on one canvas, change component fields and call build(), which lays everything out afresh, so
 * two builds can be compared before and after a change. Results are read straight from vertex
 * positions, colours and modes, without drawing. All tests share one atlas from fonts().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/render_gl/Font.h"
#include "platform/render_gl/UiBatch.h"
#include "platform/ui/UiLayout.h"
#include "support/TestWorld.h"

namespace {

using pb::render::FontAtlas;
using pb::render::FontFace;
using pb::render::UiBatch;
using pb::render::UiMode;
using pb::render::UiVertex;

// The system fonts, baked once for every test here; tests that need them skip without them.
const FontAtlas& fonts() {
  // The result of load is dropped on purpose of the callers: a failed load still yields an atlas,
  // and each test that needs glyphs asks loaded() first.
  static const FontAtlas atlas = [] {
    FontAtlas a;
    std::string error;
    a.load(FontAtlas::system_font_path(FontFace::Regular), FontAtlas::system_font_path(FontFace::Bold), error);
    return a;
  }();
  return atlas;
}

TEST(FontTest, DecodesUtf8AndFallsBackForWhatIsMissing) {
  struct Case {
    std::string text;
    std::vector<char32_t> code_points;
  };
  // For example C3 A9 carries the bits 00011 and 101001, which join to 0xE9. A broken sequence
  // yields 0xFFFD and decoding goes on, so bad input never loses the text after it.
  const Case cases[] = {
      {"Go!", {'G', 'o', '!'}},
      {"caf\xC3\xA9", {'c', 'a', 'f', 0xE9}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xF0\x9F\x8E\xAF", {0x1F3AF}},
      {"a\xC3", {'a', 0xFFFD}},   // cut short
      {"\xC3(", {0xFFFD, '('}},  // bad continuation keeps the next character
      {"\x80", {0xFFFD}},
  };
  for (const Case& c : cases) {
    std::vector<char32_t> got;
    // The loop has no step of its own: next_code_point moves i on, and must consume at least one
    // byte even on bad input or this would never end.
    for (std::size_t i = 0; i < c.text.size();) got.push_back(pb::render::next_code_point(c.text, i));
    EXPECT_EQ(got, c.code_points) << c.text;
  }
}

TEST(FontTest, BakesBothFacesWithSensibleMetrics) {
  const FontAtlas& f = fonts();
  if (!f.loaded()) GTEST_SKIP() << "DejaVu fonts are not installed";
  for (FontFace face : {FontFace::Regular, FontFace::Bold}) {
    EXPECT_GT(f.ascent(face), 0.6f);
    EXPECT_LT(f.descent(face), 0.0f);
    EXPECT_GT(f.measure(face, "WWW"), f.measure(face, "iii"));
    EXPECT_GT(f.glyph(face, 'A').size.x, 0.0f);
    EXPECT_EQ(f.glyph(face, ' ').size.x, 0.0f) << "a space draws nothing but moves the pen";
    EXPECT_GT(f.glyph(face, ' ').advance, 0.0f);
    // Comparing addresses shows that a character outside the atlas gets the very same entry as
    // '?', not a copy with equal numbers.
    EXPECT_EQ(&f.glyph(face, 0x4E2D), &f.glyph(face, '?'));
  }
  EXPECT_GT(f.measure(FontFace::Bold, "KILLS"), f.measure(FontFace::Regular, "KILLS"));
  const pb::render::Glyph& g = f.glyph(FontFace::Regular, 'M');
  EXPECT_GT(g.uv_max.x, g.uv_min.x);
  EXPECT_GT(g.uv_max.y, g.uv_min.y);
}

TEST(UiTextTest, RichTextTagsColourRunsAndNeverShowAsText) {
  const FontAtlas& f = fonts();
  if (!f.loaded()) GTEST_SKIP() << "DejaVu fonts are not installed";
  const float plain = f.measure(FontFace::Regular, "Rex Killed Nova");
  const auto tagged = pb::render::measure_text(f, FontFace::Regular, "<color=red>Rex</color> Killed <b>Nova</b>");
  ASSERT_EQ(tagged.line_widths.size(), 1u);
  EXPECT_GT(tagged.line_widths[0], plain) << "the bold run is wider, the tags take no room";
  EXPECT_LT(tagged.line_widths[0], plain * 1.2f);
  // A tag that is not recognised, here with its name misspelt, stays in the line as ordinary text
  // and takes up room. The newline ends the first width and starts a second.
  const auto broken = pb::render::measure_text(f, FontFace::Regular, "a <colour=red> b\nline two");
  ASSERT_EQ(broken.line_widths.size(), 2u);
  EXPECT_NEAR(broken.line_widths[0], f.measure(FontFace::Regular, "a <colour=red> b"), 1e-5f);
}

TEST(UiTextTest, ColoursByNameOrHex) {
  struct Case {
    const char* text;
    bool ok;
    pb::Colour colour;
  };
  // Names ignore case. Hex needs six digits, or eight with alpha last, and each pair is divided by
  // 255, so 80 gives 128/255. The three-digit short form is refused.
  const Case cases[] = {
      {"red", true, {1, 0, 0, 1}},
      {"Green", true, {0, 1, 0, 1}},
      {"#FF8000", true, {1, 128.0f / 255, 0, 1}},
      {"#00000080", true, {0, 0, 0, 128.0f / 255}},
      {"#FFF", false, {}},
      {"#GG0000", false, {}},
      {"mauve", false, {}},
  };
  for (const Case& c : cases) {
    pb::Colour got{-1.0f};
    EXPECT_EQ(pb::render::parse_colour(c.text, got), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(got, c.colour) << c.text;
    }
  }
}

// A canvas at the reference size, with one widget of each kind placed on demand.
class UiBatchTest : public ::testing::Test {
 protected:
  UiBatchTest() {
    canvas = world.create_object("Canvas");
    canvas->add<pb::Canvas>();
  }

  // With anchors and pivot all at zero, the position is the widget's lower left corner measured
  // from that of the canvas, and size_delta is its full size. Tests can therefore state expected
  // corners as plain sums.
  pb::Object* widget(glm::vec2 at, glm::vec2 size) {
    pb::Object* o = pb::ui::make_widget(world, "Widget", &canvas->transform());
    auto* r = o->get<pb::UiRect>();
    r->anchor_min = r->anchor_max = {0, 0};
    r->pivot = {0, 0};
    r->anchored_position = at;
    r->size_delta = size;
    return o;
  }

  // The atlas may be unloaded here. Tests that only use images still run in that case, while those
  // with text skip beforehand.
  UiBatch build() {
    UiBatch b;
    pb::render::build_ui({canvas}, {1280, 720}, fonts(), b);
    return b;
  }

  // An empty batch leaves lo above hi, so tests that expect nothing to be drawn look at the vertex
  // list instead.
  static std::pair<glm::vec2, glm::vec2> bounds(const UiBatch& b) {
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const UiVertex& v : b.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
    }
    return {lo, hi};
  }

  test::TestWorld world;
  pb::Object* canvas = nullptr;
};

TEST_F(UiBatchTest, FillBarsDrawOnlyTheirShareFromTheLeftOrBottom) {
  auto* image = widget({100, 50}, {200, 20})->add<pb::Image>();
  struct Case {
    pb::FillMethod method;
    float amount;
    glm::vec2 max;  // far corner of the drawn box (before its pixel of soft edge)
  };
  // The widget spans 100 to 300 across and 50 to 70 up. A quarter of 200 ends at 150 and half of
  // 20 ends at 60, while None ignores the amount and draws the whole box.
  const Case cases[] = {
      {pb::FillMethod::None, 0.3f, {300, 70}},
      {pb::FillMethod::Horizontal, 0.25f, {150, 70}},
      {pb::FillMethod::Horizontal, 1.0f, {300, 70}},
      {pb::FillMethod::Vertical, 0.5f, {300, 60}},
  };
  for (const Case& c : cases) {
    image->fill_method = c.method;
    image->set_fill_amount(c.amount);
    const auto [lo, hi] = bounds(build());
    // The near corner stays put for every amount; the soft edge moves it out by one, from (100,
    // 50) to (99, 49).
    EXPECT_EQ(lo, glm::vec2(99, 49)) << static_cast<int>(c.method) << " " << c.amount;
    EXPECT_EQ(hi, c.max + glm::vec2(1)) << static_cast<int>(c.method) << " " << c.amount;
  }
  image->fill_method = pb::FillMethod::Horizontal;
  image->set_fill_amount(0.0f);
  EXPECT_TRUE(build().vertices.empty()) << "an empty bar draws nothing";
  image->set_fill_amount(1.0f);
  image->enabled = false;
  EXPECT_TRUE(build().vertices.empty());
}

TEST_F(UiBatchTest, ButtonStatesTintTheImageAndHoverAddsARim) {
  pb::Object* o = widget({0, 0}, {100, 40});
  auto* image = o->add<pb::Image>();
  image->colour = {1.0f, 0.5f, 0.5f, 1.0f};
  auto* b = o->add<pb::Button>();
  b->hover_colour = {0.5f, 0.5f, 0.5f, 1.0f};
  b->pressed_colour = {0.25f, 0.25f, 0.25f, 1.0f};

  const UiBatch normal = build();
  EXPECT_EQ(normal.vertices.front().colour, image->colour);
  b->hovered = true;
  const UiBatch hovered = build();
  // The state colour multiplies the image's own, channel by channel: 0.5 times (1, 0.5, 0.5) gives
  // (0.5, 0.25, 0.25).
  EXPECT_EQ(hovered.vertices.front().colour, glm::vec4(0.5f, 0.25f, 0.25f, 1.0f));
  EXPECT_TRUE(std::any_of(hovered.vertices.begin(), hovered.vertices.end(),
                          [](const UiVertex& v) { return v.mode == static_cast<float>(UiMode::Ring); }));
  // hovered is still set, so this also shows that pressed wins over it. Below, turning
  // interactable off wins over both.
  b->pressed = true;
  const UiBatch pressed = build();
  EXPECT_EQ(pressed.vertices.front().colour, glm::vec4(0.25f, 0.125f, 0.125f, 1.0f));
  EXPECT_GT(bounds(pressed).first.x, bounds(normal).first.x) << "a pressed button sinks in";
  b->interactable = false;
  EXPECT_EQ(build().vertices.front().colour, image->colour * b->disabled_colour);
}

TEST_F(UiBatchTest, GroupAlphaFadesAndHiddenTextIsLeftOut) {
  if (!fonts().loaded()) GTEST_SKIP() << "DejaVu fonts are not installed";
  pb::Object* o = widget({0, 600}, {300, 60});
  auto* text = o->add<pb::Text>();
  text->text = "02:30";
  text->align = pb::TextAlign::Right;
  canvas->add<pb::CanvasGroup>()->alpha = 0.5f;

  const UiBatch shown = build();
  // The count also proves that nothing but glyphs is in the batch: five characters at six vertices
  // each, with no background quad.
  ASSERT_EQ(shown.vertices.size(), 5u * 6u) << "one quad a glyph";
  for (const UiVertex& v : shown.vertices) {
    EXPECT_EQ(v.mode, static_cast<float>(UiMode::Text));
    EXPECT_FLOAT_EQ(v.colour.a, 0.5f);
  }
  const auto [lo, hi] = bounds(shown);
  // Glyph quads carry the atlas's distance margin beyond the ink.
  const float margin = 24.0f * FontAtlas::kPadding / FontAtlas::kBakeEm;
  EXPECT_LE(hi.x, 300.0f + margin + 0.5f) << "right-aligned text ends at the right edge";
  EXPECT_GT(hi.x, 300.0f);
  EXPECT_GT(lo.y, 600.0f);
  EXPECT_LT(hi.y, 660.0f);

  text->enabled = false;
  EXPECT_TRUE(build().vertices.empty());
}

}  // namespace

namespace {

TEST_F(UiBatchTest, ATurnedWidgetCarriesItsChildrenRoundItsCentre) {
  pb::Object* spinner = widget({600, 300}, {80, 80});
  spinner->add<pb::Image>();
  pb::Object* drop = pb::ui::make_widget(world, "Drop", &spinner->transform());
  auto* r = drop->get<pb::UiRect>();
  r->anchored_position = {30, 0};  // right of the spinner's centre (640, 340)
  r->size_delta = {10, 10};
  drop->add<pb::Image>();
  // A child is drawn after its parent, so the last six vertices are the drop's. Two triangles name
  // two opposite corners twice, which leaves the average at the quad's centre.
  auto centre_of_last_quad = [](const UiBatch& b) {
    glm::vec2 sum(0.0f);
    for (std::size_t i = b.vertices.size() - 6; i < b.vertices.size(); ++i) sum += b.vertices[i].position;
    return sum / 6.0f;
  };
  const glm::vec2 before = centre_of_last_quad(build());
  EXPECT_NEAR(before.x, 670.0f, 0.01f);
  // The offset (30, 0) from the centre (640, 340) turns into (0, 30), so the drop should land at
  // (640, 370).
  spinner->get<pb::UiRect>()->rotation_degrees = 90.0f;
  const glm::vec2 after = centre_of_last_quad(build());
  EXPECT_NEAR(after.x, 640.0f, 0.01f) << "a quarter turn counter-clockwise takes it above the centre";
  EXPECT_NEAR(after.y, 370.0f, 0.01f);
}

TEST_F(UiBatchTest, TheFocusRingAndTheFadeCoverAreDrawn) {
  pb::Object* o = widget({0, 0}, {100, 40});
  o->add<pb::Image>();
  auto* b = o->add<pb::Button>();
  auto rings = [](const UiBatch& batch) {
    return std::count_if(batch.vertices.begin(), batch.vertices.end(),
                         [](const UiVertex& v) { return v.mode == static_cast<float>(UiMode::Ring); });
  };
  EXPECT_EQ(rings(build()), 0);
  b->focused = true;
  EXPECT_GT(rings(build()), 0);

  UiBatch batch = build();
  // The cover is appended after everything already in the batch, so it lies on top and the last
  // vertex carries its alpha.
  pb::render::add_cover(batch, {1280, 720}, {0.0f, 0.0f, 0.0f, 0.5f});
  EXPECT_EQ(batch.vertices.back().colour.a, 0.5f);
  const auto [lo, hi] = bounds(batch);
  EXPECT_LE(lo.x, 0.0f);
  EXPECT_GE(hi.x, 1280.0f);
  EXPECT_GE(hi.y, 720.0f);
}

}  // namespace
