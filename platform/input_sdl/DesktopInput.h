#pragma once
// Keyboard, mouse and gamepad on the desktop, turned into the world's input actions and into
// pointer presses on the interface. Checklist of what it does:
//   [x] W A S D (or the arrow keys) move, Shift runs, the left mouse button fires (keys by
//       position, so other keyboard layouts keep the same hand placement); every action's key
//       is a setting (key_bindings), the arrows, Right Shift and Escape always work as well
//   [x] mouse look with the cursor captured during play, at the settings' sensitivity and
//       invert-Y; the cursor is released while a menu is up (any clickable button other than the
//       in-play "gamePause" is shown) or the window is not focused
//   [x] with the cursor free: hover and press looks on buttons, a click where the press began
//   [x] Esc clicks the topmost reachable cancel button (in play the pause button, on the pause
//       panel resume, in a menu its back or home button, in a dialog its last button); the
//       Pause action is held while Esc is down
//   [x] menus without a mouse: with a menu up the arrow keys or the d-pad move a visible focus
//       between buttons, Enter, Space or A clicks it, B works as Esc
//   [x] while a screen fade covers the screen, no key, gamepad button or click reaches the
//       interface (movement keys are still tracked, so none sticks)
//   [x] F11 toggles full screen; closing the window asks to quit
//   [x] losing the window's focus in play clicks the pause button, as Esc does
//   [x] gamepad: left stick moves, right stick looks, right trigger fires, left trigger or left
//       stick click runs, Start works as Esc
//   [x] touchscreen: the first touch brings up the on-screen controls (TouchControls: stick,
//       looking on the other half, Fire, Run, Pause; several fingers at once), sized by the
//       display's density; a finger landing on a shown button presses it and lifting it there
//       clicks it, so menus answer taps; any key, mouse button or movement, or gamepad input
//       puts the controls away; touches SDL makes up from the mouse, and mouse events it makes
//       up from touches, are left out
//
// Frame order: begin_frame() reads every pending event and writes the actions, then the world
// steps (the Input system clears one-frame edges and the look amount at the end of it).
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/Handle.h"
#include "platform/input/InputSettings.h"
#include "platform/input/TouchControls.h"
#include "platform/ui/UiNavigation.h"

union SDL_Event;

namespace pb {

class Button;
class Input;
class Object;
class World;

namespace render {
class Window;
}

class DesktopInput {
 public:
  /// `window` may be null (tests): then nothing is polled or captured, and the screen size comes
  /// from set_screen_size().
  DesktopInput(World& world, Input& input, const InputSettings& settings, render::Window* window);
  ~DesktopInput();
  DesktopInput(const DesktopInput&) = delete;
  DesktopInput& operator=(const DesktopInput&) = delete;

  /// Reads the pending events (with a window), settles cursor capture and hover, and writes this
  /// frame's actions. `real_dt` (seconds) scales gamepad look.
  void begin_frame(float real_dt);
  /// Takes one event; begin_frame() passes every event it polls through here.
  void handle(const SDL_Event& event);

  /// Presses and releases a key by its SDL name ("Escape", "Return", "Up", "F11"), as if typed;
  /// false for a name SDL does not know. For scripts and tests.
  bool press_key(std::string_view name);
  /// Moves the menu focus or clicks (see the checklist); false when nothing happened.
  bool navigate(ui::NavKey key);
  enum class TouchPhase : std::uint8_t { Down, Move, Up };
  /// Sends a finger event as a touchscreen would, at `at` window pixels (origin top left), through
  /// the same handling as a real one. For scripts and tests.
  void send_touch(TouchPhase phase, int finger, glm::vec2 at);
  /// Whether touch is in use (the on-screen controls are up in play).
  bool touch_mode() const { return touch_mode_; }

  bool quit_requested() const { return quit_; }
  /// Whether mouse motion turns the view (the cursor is hidden and held).
  bool pointer_captured() const { return captured_; }
  /// Drawable size in pixels, for tests without a window.
  void set_screen_size(glm::vec2 pixels) { screen_ = pixels; }
  /// The display's dots per inch where no window can say (tests); 0 for unknown.
  void set_screen_dpi(float dpi) { dpi_ = dpi; }
  /// Sensitivity, invert-Y and the key bindings; a key name the keyboard does not know is
  /// logged and its action keeps its default key.
  void set_settings(const InputSettings& s);
  /// With false, events are still read (quit, Esc, F11, clicks) but the play actions are left to
  /// someone else (the autopilot).
  void set_drives_actions(bool drives) { drives_actions_ = drives; }

 private:
  enum Key : std::uint8_t { Forward, Back, Left, Right, Run, KeyCount };
  void press_pause();
  void set_capture(bool captured);
  bool menu_open();
  bool covered() const;
  glm::vec2 to_pixels(int x, int y) const;
  Button* button_under_pointer();
  Button* button_at(glm::vec2 pixels);
  void handle_finger(const SDL_Event& e);
  void leave_touch_mode();
  glm::vec2 window_size() const;

  World& world_;
  Input& input_;
  InputSettings settings_;
  render::Window* window_;
  std::vector<const Object*> canvases_;
  std::array<bool, KeyCount> keys_{};
  bool fire_mouse_ = false;
  bool fire_key_ = false;
  int fire_button_ = 1;  // the mouse button bound to Fire (SDL numbering), 0 for none
  std::array<int, kBoundActionCount> bound_{};  // scancode of each bound action
  int bound(BoundAction a) const { return bound_[static_cast<std::size_t>(a)]; }
  bool pause_key_ = false;
  bool focused_ = true;
  bool captured_ = false;
  bool quit_ = false;
  bool drives_actions_ = true;
  glm::vec2 mouse_delta_{0.0f};
  glm::vec2 pointer_{-1.0f};  // pixels, origin bottom left
  glm::vec2 screen_{1280.0f, 720.0f};
  ui::FocusNavigator navigator_;
  Handle<Button> hovered_;
  Handle<Button> pressed_;
  // Gamepad state, from its events (-1..1; triggers 0..1).
  glm::vec2 left_stick_{0.0f};
  glm::vec2 right_stick_{0.0f};
  float left_trigger_ = 0.0f;
  float right_trigger_ = 0.0f;
  bool stick_run_ = false;
  std::vector<void*> pads_;
  // Touch: the controls, and the fingers pressing an interface button instead.
  struct UiFinger {
    FingerId id;
    Handle<Button> button;
  };
  TouchControls touch_;
  std::vector<UiFinger> ui_fingers_;
  bool touch_mode_ = false;
  float dpi_ = 0.0f;
};

/// Radial dead zone: lengths under `dead` read 0, the rest rescales to 0..1.
glm::vec2 apply_dead_zone(glm::vec2 stick, float dead);

}  // namespace pb
