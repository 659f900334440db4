/*
 * Feeds hand-built SDL events and touches to DesktopInput and checks what the game would see: axes
 * and held actions in Input, clicks on a small interface, pointer capture and the touch controls.
 * Clicks, taps and Escape act on buttons inside the handle or send_touch call itself. Axes and
 * held actions only appear once begin_frame has run, and they are read before the world steps. A
 * frame therefore comes before the first event of each test, and another between an event and a
 * check on movement, looking or firing.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/input_sdl/DesktopInput.h"
#include "platform/input/SettingsStore.h"
#include "platform/input/Input.h"
#include "platform/services/ScreenFade.h"
#include "platform/ui/Widgets.h"
#include "support/TestWorld.h"

namespace {

using pb::Action;
using pb::Axis;

// Identifies the key by scancode, which is its position on the keyboard and not the letter printed
// on it. The rest of the event stays zero, so code that reads the keysym's sym would see no key
// here.
SDL_Event key(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  return e;
}

// SDL's window coordinates: origin top left.
SDL_Event mouse_button(int x, int y, bool down) {
  // Zeroing leaves the mouse id at 0, which is not SDL_TOUCH_MOUSEID, so this counts as a real
  // mouse.
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// Takes both the pointer's place, used for hovering, and the relative motion, used for looking. As
// in SDL, a negative dy means the mouse moved forward.
SDL_Event mouse_motion(int x, int y, int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}

// value runs from -1 to 1 and is scaled to SDL's 16-bit range: 0.9 becomes 29490 and -0.15 becomes
// -4915. Anything beyond that range would not fit the Sint16.
SDL_Event pad_axis(SDL_GameControllerAxis axis, float value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = static_cast<Sint16>(value * 32767.0f);
  return e;
}

// A match interface in miniature: the in-play pause button (top centre) and a pause panel with a
// "gameResume" button in the middle of the screen; the panel's dim cover fills the screen.
class DesktopInputTest : public ::testing::Test {
 protected:
  // The interface is built once per test, with the panel hidden so that each test starts in play.
  DesktopInputTest() : input(world), devices(world, input, settings(), nullptr) {
    pb::Object* canvas = world.create_object("Canvas");
    canvas->add<pb::Canvas>();
    pause = button("gamePause", &canvas->transform(), {0.5f, 1.0f}, {0, -40});
    panel = pb::ui::make_widget(world, "PauseMenu", &canvas->transform());
    panel->get<pb::UiRect>()->stretch_to_parent();
    // The stretched image is what makes the panel a cover: it catches pointer hits over the whole
    // screen, so the pause button beneath cannot be reached while the panel is active.
    panel->add<pb::Image>();
    resume = button("gameResume", &panel->transform(), {0.5f, 0.5f}, {0, 0});
    panel->set_active(false);
    // Both buttons answer Escape. Which one is clicked depends on whether the panel is up, since
    // that decides which of them can be reached.
    pause->cancel = resume->cancel = true;
    // The handlers count clicks and also switch between play and menu, so a click in a test
    // changes how later events are treated.
    pause->add_on_click([this] {
      ++pauses;
      panel->set_active(true);
    });
    resume->add_on_click([this] {
      ++resumes;
      panel->set_active(false);
    });
  }

  // A round sensitivity keeps the expected numbers easy: 30 units of mouse motion turn the view by
  // 3.
  static pb::InputSettings settings() {
    pb::InputSettings s;
    s.mouse_sensitivity = 0.1f;
    return s;
  }

  // With both anchors on one point, size_delta is the button's full size. On the 1280 by 720
  // screen the pause button is centred at 640, 40 in window coordinates and Resume at 640, 360.
  pb::Button* button(const char* name, pb::Transform* parent, glm::vec2 anchor, glm::vec2 at) {
    pb::Object* o = pb::ui::make_widget(world, name, parent);
    auto* r = o->get<pb::UiRect>();
    r->anchor_min = r->anchor_max = anchor;
    r->anchored_position = at;
    r->size_delta = {200, 60};
    o->add<pb::Image>();
    return o->add<pb::Button>();
  }

  // One frame as the game runs it: devices, then the world (which ends the frame's edges).
  void frame() {
    devices.begin_frame(1.0f / 60.0f);
    // Copied between the two calls because the look amount belongs to this frame alone; the tests
    // examine the copies after the step.
    held_fire = input.held(Action::Fire);
    look = input.axis(Axis::Look);
    move = input.axis(Axis::Move);
    world.step(1.0 / 60.0);
  }

  // The order of these three members matters: input is constructed from world, and devices from
  // both.
  test::TestWorld world;
  pb::Input input;
  pb::DesktopInput devices;
  pb::Button* pause = nullptr;
  pb::Button* resume = nullptr;
  pb::Object* panel = nullptr;
  int pauses = 0, resumes = 0;
  bool held_fire = false;
  glm::vec2 look{0.0f}, move{0.0f};
};

// W and D together give (1, 1), which is shortened to length 1, so each part is 0.7071.
TEST_F(DesktopInputTest, KeysMoveAndRunByPosition) {
  frame();
  devices.handle(key(SDL_SCANCODE_W, true));
  devices.handle(key(SDL_SCANCODE_D, true));
  devices.handle(key(SDL_SCANCODE_LSHIFT, true));
  frame();
  EXPECT_NEAR(move.x, 0.7071f, 1e-3f) << "diagonals are no faster";
  EXPECT_NEAR(move.y, 0.7071f, 1e-3f);
  EXPECT_TRUE(input.held(Action::Run));
  devices.handle(key(SDL_SCANCODE_W, false));
  devices.handle(key(SDL_SCANCODE_D, false));
  devices.handle(key(SDL_SCANCODE_S, true));
  frame();
  EXPECT_EQ(move, glm::vec2(0.0f, -1.0f));
}

TEST_F(DesktopInputTest, MouseLooksAndFiresOnlyWhileCaptured) {
  frame();
  ASSERT_TRUE(devices.pointer_captured()) << "in play, with no menu up";
  // At sensitivity 0.1, 30 to the right gives 3 and 20 forward gives 2; the sign of y flips
  // because SDL counts downwards.
  devices.handle(mouse_motion(640, 360, 30, -20));
  devices.handle(mouse_button(640, 360, true));
  frame();
  EXPECT_NEAR(look.x, 3.0f, 1e-5f);
  EXPECT_NEAR(look.y, 2.0f, 1e-5f) << "mouse forward looks up";
  EXPECT_TRUE(held_fire);
  // A frame with no new events separates the two kinds of input: motion is used up, a held button
  // is not.
  frame();
  EXPECT_EQ(look, glm::vec2(0.0f)) << "look is a per-frame amount";
  EXPECT_TRUE(held_fire) << "held until released";

  pb::InputSettings inverted = settings();
  inverted.invert_y = true;
  devices.set_settings(inverted);
  // The same forward motion as before, now expected to look down, which shows that new settings
  // take effect without rebuilding the devices.
  devices.handle(mouse_motion(640, 360, 0, -20));
  devices.handle(mouse_button(640, 360, false));
  frame();
  EXPECT_NEAR(look.y, -2.0f, 1e-5f);
  EXPECT_FALSE(held_fire);
}

TEST_F(DesktopInputTest, EscapePausesThenResumesAndTheCursorIsFreeBetween) {
  frame();
  // The pause count is checked before any frame runs, so the click must happen while the event is
  // handled.
  devices.handle(key(SDL_SCANCODE_ESCAPE, true));
  EXPECT_EQ(pauses, 1);
  // Capture is updated by the frame and not by the key press, so one is needed before checking
  // that the cursor is free.
  frame();
  EXPECT_FALSE(devices.pointer_captured()) << "a menu is up";
  devices.handle(mouse_motion(640, 360, 50, 50));
  // This point is the middle of Resume. The press is held across a frame to show that it does not
  // fire, and the release further down completes the click.
  devices.handle(mouse_button(640, 360, true));
  frame();
  EXPECT_EQ(look, glm::vec2(0.0f));
  EXPECT_FALSE(held_fire) << "a click on a menu never fires";
  devices.handle(mouse_button(640, 360, false));
  devices.handle(key(SDL_SCANCODE_ESCAPE, false));
  EXPECT_EQ(resumes, 1) << "the click resumed";

  // Resuming has only hidden the panel; the pointer is taken again on the next frame.
  frame();
  EXPECT_TRUE(devices.pointer_captured());
  devices.handle(key(SDL_SCANCODE_ESCAPE, true));
  devices.handle(key(SDL_SCANCODE_ESCAPE, false));
  frame();
  devices.handle(key(SDL_SCANCODE_ESCAPE, true));
  EXPECT_EQ(pauses, 2);
  EXPECT_EQ(resumes, 2) << "Esc on the pause menu resumes";
}

TEST_F(DesktopInputTest, LosingTheWindowsFocusPausesPlayOnly) {
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_Event gained = lost;
  gained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  frame();
  // Losing focus in play clicks the pause button, as Escape would. On the pause panel the two
  // differ: Escape resumes, losing focus must not.
  devices.handle(lost);
  EXPECT_EQ(pauses, 1);
  devices.handle(gained);
  frame();
  devices.handle(lost);
  EXPECT_EQ(resumes, 0) << "with the pause panel up, leaving the window changes nothing";
  EXPECT_EQ(pauses, 1);
}

TEST_F(DesktopInputTest, AClickLandsWhereItBeganAndHoverFollowsThePointer) {
  // Calls the button's handlers directly to bring the panel up, so no pointer event comes before
  // the ones under test.
  pause->click();
  frame();
  // The Resume button spans 540..740 across and 330..390 down.
  devices.handle(mouse_motion(600, 350, 0, 0));
  frame();
  EXPECT_TRUE(resume->hovered);
  // The press is remembered by its button. A click needs the release on that same button, so
  // letting go at 100, 100 only clears the pressed state.
  devices.handle(mouse_button(600, 350, true));
  EXPECT_TRUE(resume->pressed);
  devices.handle(mouse_motion(100, 100, 0, 0));
  devices.handle(mouse_button(100, 100, false));
  frame();
  EXPECT_EQ(resumes, 0) << "slid off before letting go";
  EXPECT_FALSE(resume->pressed);
  EXPECT_FALSE(resume->hovered);

  // The pause button lies under the panel's dim cover: a click there reaches nothing.
  devices.handle(mouse_button(640, 40, true));
  devices.handle(mouse_button(640, 40, false));
  EXPECT_EQ(pauses, 1);
  // Off centre but still inside the button's span, and both halves land on it, so this one counts.
  devices.handle(mouse_button(700, 380, true));
  devices.handle(mouse_button(700, 380, false));
  EXPECT_EQ(resumes, 1);
}

TEST_F(DesktopInputTest, NothingReachesTheInterfaceWhileAScreenFadeCoversIt) {
  pb::DesktopScreenFade fade(world);
  // The address of a local is registered here, so it has to be withdrawn before fade is destroyed.
  pb::set_screen_fade(&fade);
  pause->click();
  frame();
  // The fade-in takes no time and the fade-out half a second, so after a single frame of 1/60 s
  // the cover is still up.
  fade.FadeIn(0.0f).FadeOut(0.5f);
  frame();
  ASSERT_TRUE(fade.cover().visible());
  // Resume is active under the cover and answers Escape, so without the fade this key alone would
  // resume. Enter and a click on the button are tried as well.
  devices.handle(key(SDL_SCANCODE_ESCAPE, true));
  devices.handle(key(SDL_SCANCODE_ESCAPE, false));
  devices.handle(key(SDL_SCANCODE_RETURN, true));
  devices.handle(mouse_button(600, 350, true));
  devices.handle(mouse_button(600, 350, false));
  EXPECT_EQ(resumes, 0);
  EXPECT_FALSE(resume->focused);

  world.run_for(0.6);  // the cover has gone
  ASSERT_FALSE(fade.cover().visible());
  // The very click that was ignored above now works, so the cover was the only thing in its way.
  devices.handle(mouse_button(600, 350, true));
  devices.handle(mouse_button(600, 350, false));
  EXPECT_EQ(resumes, 1);
  pb::set_screen_fade(nullptr);
}

// The touch controls' places in SDL's window coordinates (origin top left), from the layout the
// devices published in the last frame.
glm::vec2 window_point(glm::vec2 bottom_left) { return {bottom_left.x, 720.0f - bottom_left.y}; }

using Phase = pb::DesktopInput::TouchPhase;

TEST_F(DesktopInputTest, TouchBringsUpTheControlsAndAnyOtherDevicePutsThemAway) {
  frame();
  ASSERT_TRUE(devices.pointer_captured());
  // The layout is published even while the controls are hidden, which is how the test knows where
  // to touch first. It is copied, so later frames do not change it.
  const pb::TouchLayout layout = input.touch().layout;
  EXPECT_FALSE(input.touch().shown) << "nothing on screen before the first touch";
  const float mm = layout.pixels_per_mm;
  ASSERT_GT(mm, 0.0f);

  // Stick pushed forward, Fire held and a look drag, each by its own finger.
  devices.send_touch(Phase::Down, 1, window_point(layout.stick.centre));
  // Layout coordinates have y pointing up, so adding one radius pushes the stick fully forward;
  // window_point turns the result into SDL's direction.
  devices.send_touch(Phase::Move, 1, window_point(layout.stick.centre + glm::vec2(0.0f, layout.stick.radius)));
  devices.send_touch(Phase::Down, 2, window_point(layout.fire.centre));
  const glm::vec2 look_at{900.0f, 500.0f};
  devices.send_touch(Phase::Down, 3, window_point(look_at));
  // A drag of 4 mm at 2.5 degrees each gives the 10 expected below.
  devices.send_touch(Phase::Move, 3, window_point(look_at + glm::vec2(4.0f * mm, 0.0f)));
  frame();
  EXPECT_TRUE(input.touch().shown);
  EXPECT_FALSE(devices.pointer_captured()) << "the mouse is let go while touch is in use";
  EXPECT_NEAR(move.y, 1.0f, 1e-4f);
  EXPECT_TRUE(held_fire);
  EXPECT_NEAR(look.x, 10.0f, 1e-3f) << "2.5 degrees a millimetre";
  EXPECT_NEAR(look.y, 0.0f, 1e-4f);
  devices.send_touch(Phase::Up, 2, window_point(layout.fire.centre));
  frame();
  EXPECT_FALSE(held_fire);
  EXPECT_NEAR(move.y, 1.0f, 1e-4f) << "the other fingers hold on";

  // A key puts the controls away and lets go of the fingers; so does a real mouse, not one SDL
  // makes up from a touch.
  devices.handle(key(SDL_SCANCODE_A, true));
  devices.handle(key(SDL_SCANCODE_A, false));
  frame();
  EXPECT_FALSE(input.touch().shown);
  EXPECT_EQ(move, glm::vec2(0.0f));
  // A new finger id, because fingers 1 and 3 were never reported as lifted.
  devices.send_touch(Phase::Down, 4, window_point(layout.fire.centre));
  SDL_Event made_up = mouse_motion(640, 360, 5, 5);
  made_up.motion.which = SDL_TOUCH_MOUSEID;
  devices.handle(made_up);
  frame();
  EXPECT_TRUE(input.touch().shown);
  EXPECT_TRUE(held_fire);
  // The same motion as the made-up one apart from its mouse id, so the id alone decides whether
  // the touch controls go away.
  devices.handle(mouse_motion(640, 360, 5, 5));
  frame();
  EXPECT_FALSE(input.touch().shown);
  EXPECT_FALSE(held_fire);

  // Touches SDL makes up from the mouse are the mouse's.
  SDL_Event mouse_touch{};
  mouse_touch.type = SDL_FINGERDOWN;
  mouse_touch.tfinger.touchId = SDL_MOUSE_TOUCHID;
  // SDL gives finger positions as fractions of the window from the top left, hence the divisions
  // and the flipped y. The point is on Fire, so a touch taken by mistake would show up as firing.
  mouse_touch.tfinger.x = layout.fire.centre.x / 1280.0f;
  mouse_touch.tfinger.y = 1.0f - layout.fire.centre.y / 720.0f;
  devices.handle(mouse_touch);
  frame();
  EXPECT_FALSE(input.touch().shown);
  EXPECT_FALSE(held_fire);
}

TEST_F(DesktopInputTest, TapsPressButtonsInPlayAndInMenus) {
  frame();
  const pb::TouchLayout layout = input.touch().layout;
  // In play the interface's own pause button takes a tap, as does the touch Pause.
  devices.send_touch(Phase::Down, 7, {640.0f, 40.0f});
  EXPECT_TRUE(pause->pressed);
  devices.send_touch(Phase::Up, 7, {640.0f, 40.0f});
  EXPECT_EQ(pauses, 1);
  frame();
  EXPECT_FALSE(input.touch().shown) << "a menu is up";

  // With the panel up a finger elsewhere does nothing; one that slides off a button cancels.
  devices.send_touch(Phase::Down, 1, window_point(layout.fire.centre));
  frame();
  EXPECT_FALSE(held_fire);
  devices.send_touch(Phase::Up, 1, window_point(layout.fire.centre));
  devices.send_touch(Phase::Down, 2, {640.0f, 360.0f});
  // Resume ends at 390 down, so at 600 the finger has left it and lifting there must not click.
  devices.send_touch(Phase::Move, 2, {640.0f, 600.0f});
  devices.send_touch(Phase::Up, 2, {640.0f, 600.0f});
  EXPECT_EQ(resumes, 0);
  EXPECT_FALSE(resume->pressed);
  devices.send_touch(Phase::Down, 2, {640.0f, 360.0f});
  // A small slide of 5 across and 2 down stays on the button, so a slightly unsteady tap still
  // counts.
  devices.send_touch(Phase::Up, 2, {645.0f, 362.0f});
  EXPECT_EQ(resumes, 1);
  frame();
  EXPECT_TRUE(input.touch().shown) << "back in play, the controls return";

  devices.send_touch(Phase::Down, 3, window_point(layout.pause.centre));
  // Checked before the finger lifts: this control acts on landing, unlike the interface's buttons.
  EXPECT_EQ(pauses, 2) << "the touch Pause pauses at once";
  devices.send_touch(Phase::Up, 3, window_point(layout.pause.centre));
}

TEST_F(DesktopInputTest, GamepadSticksMoveAndLookTriggerFires) {
  frame();
  devices.handle(pad_axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f));
  devices.handle(pad_axis(SDL_CONTROLLER_AXIS_RIGHTX, 1.0f));
  devices.handle(pad_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.9f));
  frame();
  EXPECT_NEAR(move.y, 1.0f, 1e-3f) << "stick up walks forward";
  // The stick's look speed is per second, so one frame gets a sixtieth of it. Mouse motion, by
  // contrast, is an amount and is not scaled by time.
  EXPECT_NEAR(look.x, settings().gamepad_look_speed / 60.0f, 1e-2f);
  EXPECT_TRUE(held_fire);
  devices.handle(pad_axis(SDL_CONTROLLER_AXIS_LEFTY, -0.15f));  // inside the dead zone
  // A pad axis keeps its last value until another event changes it, so stick and trigger are
  // explicitly returned to zero.
  devices.handle(pad_axis(SDL_CONTROLLER_AXIS_RIGHTX, 0.0f));
  devices.handle(pad_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f));
  frame();
  EXPECT_EQ(move, glm::vec2(0.0f));
  EXPECT_FALSE(held_fire);
}

}  // namespace

// A menu of two stacked buttons under the pause panel: arrows and the d-pad walk between the
// panel's buttons only (the cover shields the pause button), Enter and A click the focused one.
TEST(DesktopInputMenuTest, ArrowsAndDpadMoveAFocusThatEnterAndAPress) {
  // Built without the fixture because it needs two buttons on the panel to move between.
  test::TestWorld world;
  pb::Input input(world);
  pb::DesktopInput devices(world, input, pb::InputSettings{}, nullptr);
  pb::Object* canvas = world.create_object("Canvas");
  canvas->add<pb::Canvas>();
  auto make = [&](const char* name, pb::Transform* parent, float y) {
    pb::Object* o = pb::ui::make_widget(world, name, parent);
    o->get<pb::UiRect>()->anchored_position = {0, y};
    o->get<pb::UiRect>()->size_delta = {200, 60};
    o->add<pb::Image>();
    return o->add<pb::Button>();
  };
  // Created first and left active beneath the panel, so it would be the natural first focus if the
  // cover did not shield it.
  pb::Button* hidden = make("gamePause", &canvas->transform(), 300);
  pb::Object* panel = pb::ui::make_widget(world, "Panel", &canvas->transform());
  panel->get<pb::UiRect>()->stretch_to_parent();
  panel->add<pb::Image>();
  pb::Button* top = make("Top", &panel->transform(), 50);
  pb::Button* bottom = make("Bottom", &panel->transform(), -50);
  int top_clicks = 0, bottom_clicks = 0, hidden_clicks = 0;
  top->add_on_click([&] { ++top_clicks; });
  bottom->add_on_click([&] { ++bottom_clicks; });
  hidden->add_on_click([&] { ++hidden_clicks; });
  // One frame's worth of device state is enough; the key events below act on the buttons directly
  // and the world is never stepped.
  devices.begin_frame(1.0f / 60.0f);

  devices.handle(key(SDL_SCANCODE_DOWN, true));
  EXPECT_TRUE(top->focused) << "the first key focuses the first reachable button";
  devices.handle(key(SDL_SCANCODE_DOWN, true));
  EXPECT_TRUE(bottom->focused);
  EXPECT_FALSE(top->focused);
  // Focus stops at the end of the column and does not wrap round to the top.
  devices.handle(key(SDL_SCANCODE_DOWN, true));
  EXPECT_TRUE(bottom->focused) << "nothing further down";
  devices.handle(key(SDL_SCANCODE_RETURN, true));
  EXPECT_EQ(bottom_clicks, 1);

  SDL_Event up{};
  up.type = SDL_CONTROLLERBUTTONDOWN;
  up.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_UP;
  // The d-pad carries on from the focus the arrow keys left on Bottom, so keyboard and pad share
  // one focus and A then clicks Top.
  devices.handle(up);
  SDL_Event a = up;
  a.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  devices.handle(a);
  EXPECT_EQ(top_clicks, 1);
  EXPECT_EQ(hidden_clicks, 0) << "the covered button is never reached";
  // press_key takes a key by name and returns false when the name is unknown.
  EXPECT_TRUE(devices.press_key("Up"));
  EXPECT_FALSE(devices.press_key("NoSuchKey"));
}

namespace {

// The settings panel's changes reach the devices through the store, as in the game.
TEST_F(DesktopInputTest, SensitivityInvertAndBindingsFromTheSettingsChangeTheSameMotion) {
  pb::SettingsStore store;
  store.set(settings());
  // Each setter below reaches the devices inside its own call, so the next motion already uses the
  // new value.
  store.subscribe([this](const pb::InputSettings& s) { devices.set_settings(s); });
  // Sends an identical motion every time, so differences between results come from the settings
  // alone: (1, 1) at sensitivity 0.1, (2, 2) at 0.2, and (2, -2) once inverted.
  auto turn = [this] {
    devices.handle(mouse_motion(640, 360, 10, -10));
    frame();
    return look;
  };
  // Mouse motion only turns the view while the pointer is captured, and this frame captures it.
  frame();
  const glm::vec2 before = turn();
  store.set_mouse_sensitivity(0.2f);
  const glm::vec2 faster = turn();
  EXPECT_NEAR(faster.x, 2.0f * before.x, 1e-5f);
  EXPECT_NEAR(faster.y, 2.0f * before.y, 1e-5f);
  store.set_invert_y(true);
  const glm::vec2 inverted = turn();
  EXPECT_NEAR(inverted.x, faster.x, 1e-5f);
  EXPECT_NEAR(inverted.y, -faster.y, 1e-5f);

  std::string why;
  ASSERT_TRUE(store.rebind(pb::BoundAction::Forward, "I", why));
  devices.handle(key(SDL_SCANCODE_W, true));
  frame();
  EXPECT_EQ(move, glm::vec2(0.0f)) << "W moves no more";
  // W is released first, so that the movement seen next can only come from I.
  devices.handle(key(SDL_SCANCODE_W, false));
  devices.handle(key(SDL_SCANCODE_I, true));
  frame();
  EXPECT_EQ(move, glm::vec2(0.0f, 1.0f));
}

}  // namespace
