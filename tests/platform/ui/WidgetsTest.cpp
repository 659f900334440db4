/*
 * Tests widgets one at a time in a fresh world: the rectangle they resolve to, the limits of an
 * image's fill, when a button accepts a click, and how a label is cloned from a prefab. Each test
 * hangs its widgets under the fixture's canvas, whose rectangle measures 1280x720 here.
 */
#include <gtest/gtest.h>

#include "platform/core/Prefab.h"
#include "platform/ui/Widgets.h"
#include "support/TestWorld.h"

namespace {

class WidgetsTest : public ::testing::Test {
 protected:
  test::TestWorld world;
  // Its initialiser uses world, so it must stay declared after it: members are initialised in
  // order of declaration.
  pb::Object* canvas = [this] {
    pb::Object* c = world.create_object("Canvas");
    c->add<pb::Canvas>();
    c->add<pb::UiRect>();
    return c;
  }();
};

TEST_F(WidgetsTest, RectsFollowAnchorsPivotAndOffset) {
  pb::Object* panel = pb::ui::make_widget(world, "panel", &canvas->transform());
  panel->get<pb::UiRect>()->stretch_to_parent();
  pb::Object* label = pb::ui::make_widget(world, "timer", &panel->transform());
  auto* r = label->get<pb::UiRect>();
  r->anchor_min = r->anchor_max = {0.5f, 1.0f};  // top centre
  r->pivot = {0.5f, 1.0f};
  r->anchored_position = {0.0f, -10.0f};
  r->size_delta = {200.0f, 50.0f};
  // The anchor is at (640, 720) and the offset moves the pivot, the label's top centre, to (640,
  // 710). A size of 200x50 then gives x from 540 to 740 and y from 660 to 710.
  const pb::Rect rect = r->rect();
  EXPECT_EQ(rect.min, glm::vec2(540.0f, 660.0f));
  EXPECT_EQ(rect.max, glm::vec2(740.0f, 710.0f));
  EXPECT_EQ(panel->get<pb::UiRect>()->rect().max, glm::vec2(1280.0f, 720.0f));
}

TEST_F(WidgetsTest, FillAmountIsClamped) {
  auto* bar = pb::ui::make_widget(world, "bar", &canvas->transform())->add<pb::Image>();
  for (const auto& [in, out] : {std::pair{-0.5f, 0.0f}, {0.25f, 0.25f}, {1.033f, 1.0f}}) {
    bar->set_fill_amount(in);
    EXPECT_FLOAT_EQ(bar->fill_amount(), out) << in;
  }
}

TEST_F(WidgetsTest, ButtonsTakeClicksOnlyWhenShownAndInteractable) {
  pb::Object* panel = pb::ui::make_widget(world, "panel", &canvas->transform());
  auto* group = panel->add<pb::CanvasGroup>();
  auto* button = pb::ui::make_widget(world, "resume", &panel->transform())->add<pb::Button>();
  int clicks = 0;
  button->add_on_click([&] { ++clicks; });

  EXPECT_TRUE(button->click());
  button->interactable = false;
  EXPECT_FALSE(button->click());
  // Restored first, so that the next refusal can only come from the group.
  button->interactable = true;
  group->interactable = false;
  EXPECT_FALSE(button->click()) << "a group above can forbid clicks";
  group->interactable = true;
  panel->set_active(false);
  EXPECT_FALSE(button->click()) << "a hidden panel's buttons take no clicks";
  // Only the first click reached the callback; the refused ones must not run it.
  EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetsTest, LabelsCloneUnderAParent) {
  const pb::Prefab label{"message", [](pb::Object& root) {
                           root.add<pb::UiRect>();
                           root.add<pb::Text>()->font_size = 18.0f;
                         }};
  pb::Text* t = pb::ui::clone_label(world, &label, &canvas->transform(), "YOU Killed Bob");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->text, "YOU Killed Bob");
  EXPECT_EQ(t->object().parent(), canvas);
  // A null prefab gives a null label instead of a crash.
  EXPECT_EQ(pb::ui::clone_label(world, nullptr, &canvas->transform(), "x"), nullptr);
}

}  // namespace
