#pragma once
// On-screen controls for a touchscreen, as plain geometry: where each control sits for a screen
// of a given size and density, and what each finger is doing. No device library here; the
// desktop devices feed fingers in and write the result into the world's Input.
//
//   movement stick   lower corner of the stick side; a finger landing anywhere on that half
//                    (off the buttons) takes it: on the base it pushes from the base's centre,
//                    elsewhere the stick moves under the finger and pushes from there
//   looking          a finger landing on the other half turns the view as it is dragged
//   Fire             held while a finger that landed on it stays down; dragging it also looks
//   Run              a tap turns running on or off; letting go of the stick turns it off
//   Pause            a tap asks for the pause
// Several fingers work at once; each keeps the control it landed on until it is lifted.
// Positions are screen pixels, origin bottom left. Sizes are millimetres of the real screen,
// kept within shares of its shorter side so that they fit any screen.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace pb {

struct TouchCircle {
  glm::vec2 centre{0.0f};
  float radius = 0.0f;
  bool contains(glm::vec2 p) const;
};

/// Where the player has moved the controls (the settings panel).
struct TouchPlacement {
  bool swap_sides = false;  // stick on the right, look and Fire on the left
  float lift_mm = 0.0f;     // the stick, Fire and Run raised from the bottom edge
};

struct TouchLayout {
  glm::vec2 screen{0.0f};
  float pixels_per_mm = 0.0f;
  bool stick_on_left = true;
  TouchCircle stick;  // the base at rest
  TouchCircle fire;
  TouchCircle run;
  TouchCircle pause;
};

/// What the controls show this frame; game code draws it.
struct TouchView {
  bool shown = false;  // touch is in use and a match is being played
  TouchLayout layout;
  TouchCircle stick;   // the base where it is now (under the finger when it moved)
  glm::vec2 knob{0.0f};
  bool stick_held = false;
  bool fire_held = false;
  bool run_on = false;
};

/// Pixels per millimetre from a display's dots per inch; `dpi` <= 0, unknown or implausible
/// (a driver's made-up value) gives a guess from the screen's shorter side, taken as a phone's
/// height held sideways.
float touch_pixels_per_mm(float dpi, glm::vec2 screen);

/// The controls' places on a screen of `screen` pixels.
TouchLayout touch_layout(glm::vec2 screen, float pixels_per_mm, const TouchPlacement& placement);

using FingerId = std::int64_t;

class TouchControls {
 public:
  /// What a finger landed on.
  enum class Role : std::uint8_t { None, Stick, Look, Fire, Run, Pause };

  /// Lays the controls out again; fingers keep their roles.
  void set_screen(glm::vec2 screen, float pixels_per_mm);
  void set_placement(const TouchPlacement& placement);
  const TouchLayout& layout() const { return layout_; }

  /// A finger goes down at `p`; it takes the control it lands on (Run and Pause act at once).
  Role down(FingerId finger, glm::vec2 p);
  void move(FingerId finger, glm::vec2 p);
  void up(FingerId finger);
  /// Lets every finger go (a menu came up, the window lost focus).
  void release_all();
  bool has_finger(FingerId finger) const;

  /// -1..1 each way: x right, y forward.
  glm::vec2 move_axis() const;
  /// Drag since the last call, in millimetres (x right, y up), then cleared.
  glm::vec2 take_look_mm();
  bool fire_held() const;
  bool run_on() const { return run_on_; }
  /// Whether Pause was tapped since the last call, then cleared.
  bool take_pause();
  TouchView view(bool shown) const;

 private:
  struct Finger {
    FingerId id;
    Role role;
    glm::vec2 at;
  };
  Finger* find(FingerId id);
  const Finger* stick_finger() const;
  void relayout();

  TouchPlacement placement_;
  glm::vec2 screen_{0.0f};
  float pixels_per_mm_ = 1.0f;
  TouchLayout layout_;
  std::vector<Finger> fingers_;
  glm::vec2 stick_centre_{0.0f};
  glm::vec2 look_px_{0.0f};
  bool run_on_ = false;
  bool pause_ = false;
};

}  // namespace pb
