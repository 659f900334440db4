#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/input/TouchControls.h"

namespace {

using pb::TouchControls;
using Role = TouchControls::Role;

// A phone held sideways: 2400 x 1080 pixels at 400 dots per inch (about 152 x 69 mm).
constexpr glm::vec2 kPhone{2400.0f, 1080.0f};
constexpr float kPhoneDpi = 400.0f;

TouchControls phone(pb::TouchPlacement placement = {}) {
  TouchControls t;
  t.set_screen(kPhone, pb::touch_pixels_per_mm(kPhoneDpi, kPhone));
  t.set_placement(placement);
  return t;
}

TEST(TouchControlsTest, ControlsKeepTheirRealSizeAndFitAnyScreen) {
  const float mm = pb::touch_pixels_per_mm(kPhoneDpi, kPhone);
  EXPECT_NEAR(mm, 15.75f, 0.01f);
  const pb::TouchLayout l = pb::touch_layout(kPhone, mm, {});
  EXPECT_NEAR(l.stick.radius / mm, 11.0f, 0.01f) << "millimetres of the real screen";
  EXPECT_NEAR(l.fire.radius / mm, 9.0f, 0.01f);
  EXPECT_LT(l.stick.centre.x, kPhone.x / 2);
  EXPECT_GT(l.fire.centre.x, kPhone.x / 2);

  // A dense tablet-sized screen and a coarse desktop one: sizes stay within shares of the
  // shorter side, so the stick neither swamps a small window nor shrinks to a dot.
  struct Case {
    glm::vec2 screen;
    float dpi;
  };
  for (const Case& c : {Case{{640.0f, 360.0f}, 600.0f}, Case{{3840.0f, 2160.0f}, 60.0f}, Case{{1280.0f, 720.0f}, 0.0f}}) {
    const pb::TouchLayout s = pb::touch_layout(c.screen, pb::touch_pixels_per_mm(c.dpi, c.screen), {});
    const float short_side = std::min(c.screen.x, c.screen.y);
    EXPECT_GE(s.stick.radius, 0.10f * short_side - 0.01f) << c.screen.x;
    EXPECT_LE(s.stick.radius, 0.20f * short_side + 0.01f) << c.screen.x;
    for (const pb::TouchCircle* k : {&s.stick, &s.fire, &s.run, &s.pause}) {
      EXPECT_GE(k->centre.x - k->radius, 0.0f) << c.screen.x;
      EXPECT_LE(k->centre.x + k->radius, c.screen.x) << c.screen.x;
      EXPECT_GE(k->centre.y - k->radius, 0.0f) << c.screen.x;
      EXPECT_LE(k->centre.y + k->radius, c.screen.y) << c.screen.x;
    }
    EXPECT_GT(glm::distance(s.run.centre, s.fire.centre), s.run.radius + s.fire.radius) << "Run and Fire apart";
  }
  // An unknown or made-up density is guessed from the screen, as a phone held sideways.
  EXPECT_NEAR(pb::touch_pixels_per_mm(0.0f, {844.0f, 390.0f}), 6.0f, 0.01f);
  EXPECT_NEAR(pb::touch_pixels_per_mm(5000.0f, {844.0f, 390.0f}), 6.0f, 0.01f);
}

TEST(TouchControlsTest, SwappedSidesMirrorAndLiftRaisesTheThumbControls) {
  const float mm = pb::touch_pixels_per_mm(kPhoneDpi, kPhone);
  const pb::TouchLayout plain = pb::touch_layout(kPhone, mm, {});
  const pb::TouchLayout moved = pb::touch_layout(kPhone, mm, {true, 10.0f});
  EXPECT_FALSE(moved.stick_on_left);
  EXPECT_FLOAT_EQ(moved.stick.centre.x, kPhone.x - plain.stick.centre.x);
  EXPECT_FLOAT_EQ(moved.fire.centre.x, kPhone.x - plain.fire.centre.x);
  EXPECT_NEAR(moved.stick.centre.y - plain.stick.centre.y, 10.0f * mm, 0.01f);
  EXPECT_NEAR(moved.fire.centre.y - plain.fire.centre.y, 10.0f * mm, 0.01f);
  EXPECT_NEAR(moved.run.centre.y - plain.run.centre.y, 10.0f * mm, 0.01f);
  EXPECT_FLOAT_EQ(moved.pause.centre.y, plain.pause.centre.y) << "Pause stays at the top";

  // With the sides swapped the stick is taken on the right half and looking on the left.
  TouchControls t = phone({true, 0.0f});
  EXPECT_EQ(t.down(1, {kPhone.x - 300.0f, 300.0f}), Role::Stick);
  EXPECT_EQ(t.down(2, {300.0f, 800.0f}), Role::Look);
}

TEST(TouchControlsTest, SeveralFingersMoveLookAndFireAtOnce) {
  TouchControls t = phone();
  const pb::TouchLayout& l = t.layout();
  const float r = l.stick.radius;
  // Thumb on the stick's base, pushed right past its rim: full speed right, no more.
  EXPECT_EQ(t.down(10, l.stick.centre), Role::Stick);
  t.move(10, l.stick.centre + glm::vec2(2.0f * r, 0.0f));
  EXPECT_NEAR(t.move_axis().x, 1.0f, 1e-5f);
  EXPECT_NEAR(t.move_axis().y, 0.0f, 1e-5f);
  // A second finger on the stick's half does not steal it.
  EXPECT_EQ(t.down(11, l.stick.centre + glm::vec2(0.0f, 1.5f * r)), Role::None);
  EXPECT_NEAR(t.move_axis().x, 1.0f, 1e-5f);

  // Fire is held while a finger that landed on it stays down, wherever it slides; it aims too.
  EXPECT_EQ(t.down(20, l.fire.centre), Role::Fire);
  EXPECT_TRUE(t.fire_held());
  EXPECT_EQ(t.down(21, l.fire.centre + glm::vec2(5.0f, 0.0f)), Role::Fire);
  t.move(20, l.fire.centre + glm::vec2(-3.0f * l.fire.radius, 0.0f));
  t.up(21);
  EXPECT_TRUE(t.fire_held()) << "finger 20 is still down";

  // A look finger on the other half, dragged up and right, while the others hold.
  const glm::vec2 look_at{0.6f * kPhone.x, 0.7f * kPhone.y};
  EXPECT_EQ(t.down(30, look_at), Role::Look);
  t.take_look_mm();
  t.move(30, look_at + glm::vec2(0.0f, 10.0f * l.pixels_per_mm));
  t.move(30, look_at + glm::vec2(20.0f * l.pixels_per_mm, 10.0f * l.pixels_per_mm));
  const glm::vec2 looked = t.take_look_mm();
  EXPECT_NEAR(looked.x, 20.0f, 1e-3f);
  EXPECT_NEAR(looked.y, 10.0f, 1e-3f);
  EXPECT_EQ(t.take_look_mm(), glm::vec2(0.0f)) << "each drag is taken once";
  EXPECT_TRUE(t.fire_held());
  EXPECT_NEAR(t.move_axis().x, 1.0f, 1e-5f);

  t.up(20);
  EXPECT_FALSE(t.fire_held());
  t.up(10);
  EXPECT_EQ(t.move_axis(), glm::vec2(0.0f));
  const pb::TouchView v = t.view(true);
  EXPECT_FALSE(v.stick_held);
  EXPECT_EQ(v.knob, l.stick.centre) << "the knob goes back to rest";
}

TEST(TouchControlsTest, TheStickFollowsAThumbLandingOffItsBase) {
  TouchControls t = phone();
  const float r = t.layout().stick.radius;
  const glm::vec2 away{0.35f * kPhone.x, 0.6f * kPhone.y};
  ASSERT_FALSE(t.layout().stick.contains(away));
  EXPECT_EQ(t.down(1, away), Role::Stick);
  EXPECT_EQ(t.move_axis(), glm::vec2(0.0f)) << "landing does not push";
  t.move(1, away + glm::vec2(0.0f, 0.5f * r));
  EXPECT_NEAR(t.move_axis().y, 0.5f, 1e-5f);
  const pb::TouchView v = t.view(true);
  EXPECT_EQ(v.stick.centre, away);
  EXPECT_NEAR(v.knob.y, away.y + 0.5f * r, 1e-3f);
  t.move(1, away + glm::vec2(0.02f * r, 0.0f));
  EXPECT_EQ(t.move_axis(), glm::vec2(0.0f)) << "a resting thumb's tremble is no push";
}

TEST(TouchControlsTest, RunTogglesUntilTheStickIsLetGoAndPauseIsOneTap) {
  TouchControls t = phone();
  const pb::TouchLayout& l = t.layout();
  t.down(1, l.stick.centre);
  EXPECT_EQ(t.down(2, l.run.centre), Role::Run);
  t.up(2);
  EXPECT_TRUE(t.run_on());
  t.down(2, l.run.centre);
  t.up(2);
  EXPECT_FALSE(t.run_on()) << "a second tap walks again";
  t.down(2, l.run.centre);
  t.up(2);
  t.up(1);
  EXPECT_FALSE(t.run_on()) << "letting go of the stick stops running";

  EXPECT_FALSE(t.take_pause());
  EXPECT_EQ(t.down(3, l.pause.centre), Role::Pause);
  EXPECT_TRUE(t.take_pause());
  EXPECT_FALSE(t.take_pause());

  t.down(4, l.fire.centre);
  t.release_all();
  EXPECT_FALSE(t.fire_held());
  EXPECT_FALSE(t.has_finger(4));
}

}  // namespace
