/*
 * Checks how a canvas with a 1280x720 reference size is fitted to other screens, where its widgets
 * land in screen pixels, and which button the pointer finds. The fixture builds one small
 * interface and collects its canvases once; the tests then pass that list and a screen size to
 * walk_ui or button_at. The last test makes its own list, because it adds a second canvas after
 * the fixture's search.
 */
#include <gtest/gtest.h>

#include "platform/ui/UiLayout.h"
#include "support/TestWorld.h"

namespace {

using pb::Rect;
using pb::UiRect;
using pb::ui::canvas_scaling;

TEST(CanvasScalingTest, ScalesWithTheShorterSideAndGrowsAlongTheOther) {
  struct Case {
    glm::vec2 screen;
    float scale;
    glm::vec2 size;
  };
  // The scale is the smaller of the two side ratios, and the canvas size is the screen divided by
  // it. For 1024x768, 1024/1280 = 0.8 is below 768/720 = 1.07, so the canvas is 1280 by 768/0.8 =
  // 960.
  const Case cases[] = {
      {{1280, 720}, 1.0f, {1280, 720}},
      {{2560, 1440}, 2.0f, {1280, 720}},
      {{1024, 768}, 0.8f, {1280, 960}},         // 4:3: taller canvas
      {{1920, 800}, 800.0f / 720.0f, {1728, 720}},  // ultra-wide: wider canvas
      {{0, 0}, 1.0f, {0, 0}},                   // minimised window
  };
  for (const Case& c : cases) {
    const auto s = canvas_scaling({1280, 720}, c.screen);
    EXPECT_NEAR(s.scale, c.scale, 1e-5f) << c.screen.x << "x" << c.screen.y;
    EXPECT_NEAR(s.size.x, c.size.x, 1e-3f);
    EXPECT_NEAR(s.size.y, c.size.y, 1e-3f);
  }
}

// A small interface: a corner label, a centred button with a caption over its image, and a
// hidden panel whose dim cover stretches over everything.
class UiLayoutTest : public ::testing::Test {
 protected:
  UiLayoutTest() {
    canvas = world.create_object("Canvas");
    canvas->add<pb::Canvas>();
    canvas->add<UiRect>();
    corner = widget("Corner", &canvas->transform(), {1, 1}, {1, 1}, {-20, -12}, {200, 40});
    button_object = widget("PauseButton", &canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50});
    button_object->add<pb::Image>();
    button = button_object->add<pb::Button>();
    widget("Caption", &button_object->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50})
        ->add<pb::Text>();
    // Created after the button, so once it is active it lies on top. The zero size does not
    // matter: stretch_to_parent sets the rectangle.
    panel = widget("Panel", &canvas->transform(), {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    panel->get<UiRect>()->stretch_to_parent();
    panel->add<pb::Image>();
    panel->set_active(false);
    pb::ui::find_canvases(world, canvases);
  }

  pb::Object* widget(const char* name, pb::Transform* parent, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 at,
                     glm::vec2 size) {
    pb::Object* o = pb::ui::make_widget(world, name, parent);
    auto* r = o->get<UiRect>();
    // With both anchors on one point, size_delta is the widget's whole size rather than a margin
    // around a stretched one.
    r->anchor_min = r->anchor_max = anchor;
    r->pivot = pivot;
    r->anchored_position = at;
    r->size_delta = size;
    return o;
  }

  Rect screen_rect(const pb::Object* o, glm::vec2 screen) {
    // Stays a default Rect when the walk never visits the object.
    Rect found;
    pb::ui::walk_ui(canvases, screen, [&](const pb::ui::WidgetVisit& w) {
      if (w.object == o) found = w.rect;
    });
    return found;
  }

  test::TestWorld world;
  std::vector<const pb::Object*> canvases;
  pb::Object* canvas = nullptr;
  pb::Object* corner = nullptr;
  pb::Object* button_object = nullptr;
  pb::Button* button = nullptr;
  pb::Object* panel = nullptr;
};

TEST_F(UiLayoutTest, AtTheReferenceSizeWidgetsSitWhereUiRectPutsThem) {
  for (const pb::Object* o : {corner, button_object}) {
    const Rect expected = o->get<UiRect>()->rect();
    const Rect drawn = screen_rect(o, {1280, 720});
    EXPECT_EQ(drawn.min, expected.min) << o->name();
    EXPECT_EQ(drawn.max, expected.max) << o->name();
  }
}

TEST_F(UiLayoutTest, OnAWideScreenCornersStayInCornersAndTheCentreStaysCentred) {
  const glm::vec2 screen{2400, 900};  // scale 1.25, canvas 1920 x 720
  const Rect c = screen_rect(corner, screen);
  // Offsets are in canvas units, so they grow with the scale: the right edge is 2400 - 25 = 2375
  // and the top edge 900 - 15 = 885.
  EXPECT_FLOAT_EQ(c.max.x, 2400.0f - 20.0f * 1.25f);
  EXPECT_FLOAT_EQ(c.max.y, 900.0f - 12.0f * 1.25f);
  EXPECT_FLOAT_EQ(c.size().x, 250.0f);
  const Rect b = screen_rect(button_object, screen);
  EXPECT_FLOAT_EQ(b.center().x, 1200.0f);
  EXPECT_FLOAT_EQ(b.center().y, 450.0f);
}

TEST_F(UiLayoutTest, PointerFindsTheButtonUnderItsCaptionUnlessACoverLiesOnTop) {
  const glm::vec2 screen{1280, 720};
  const glm::vec2 centre{640, 360};
  EXPECT_EQ(pb::ui::button_at(canvases, screen, centre), button) << "the caption does not block";
  // The button is 50 high around y = 360, so it ends at 385 and y = 400 misses it.
  EXPECT_EQ(pb::ui::button_at(canvases, screen, {640, 400}), nullptr) << "outside the button";

  panel->set_active(true);  // drawn after the button: it covers it
  EXPECT_EQ(pb::ui::button_at(canvases, screen, centre), nullptr);
  panel->add<pb::CanvasGroup>()->blocks_raycasts = false;
  EXPECT_EQ(pb::ui::button_at(canvases, screen, centre), button) << "a group that lets the pointer through";
}

TEST_F(UiLayoutTest, AHigherCanvasTakesThePointerFirst) {
  pb::Object* overlay = world.create_object("Overlay");
  overlay->add<pb::Canvas>()->sort_order = 5;
  pb::Object* cover = widget("Cover", &overlay->transform(), {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  cover->get<UiRect>()->stretch_to_parent();
  cover->add<pb::Image>();
  std::vector<const pb::Object*> both{overlay, canvas};  // found in any order
  EXPECT_EQ(pb::ui::button_at(both, {1280, 720}, {640, 360}), nullptr);
  // The list keeps its order and only sort_order changes, so the different answer must come from
  // sort_order.
  overlay->get<pb::Canvas>()->sort_order = -5;
  EXPECT_EQ(pb::ui::button_at(both, {1280, 720}, {640, 360}), button);
}

}  // namespace
