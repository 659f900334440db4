/*
 * Turns finger events into a movement axis, a look drag, a held Fire and the Run and Pause taps.
 * `down` settles a finger's role once against the current layout; `move` and `up` then act on that
 * role, and the queries work from the list of fingers down. Look drag and the Pause tap build up
 * until `take_look_mm` and `take_pause` read and clear them, so each needs a single reader. A new
 * screen or placement rebuilds the layout but leaves fingers, their roles and the held stick's
 * centre alone.
 */
#include "platform/input/TouchControls.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace pb {
namespace {

constexpr float kMmPerInch = 25.4f;
// A phone held sideways is about 65 mm tall; a screen of unknown density is taken as one.
constexpr float kGuessedShortSideMm = 65.0f;
constexpr float kMarginMm = 5.0f;
constexpr float kStickMm = 11.0f;
constexpr float kFireMm = 9.0f;
constexpr float kRunMm = 6.0f;
constexpr float kPauseMm = 5.0f;
constexpr float kGapMm = 3.0f;
constexpr float kMaxLiftMm = 40.0f;
// The stick and Fire sit above the match's health and ammunition readouts.
constexpr float kBottomShare = 0.15f;
constexpr float kDeadZone = 0.08f;
// Buttons take a finger a little outside their drawn circle: thumbs land wide.
constexpr float kTouchSlack = 1.15f;

// With 20 pixels per mm and a 720 pixel short side, the 11 mm stick asks for 220 and is held to
// 144, its 0.20 share.
float sized(float mm, float pixels_per_mm, float short_side, float least_share, float most_share) {
  return std::clamp(mm * pixels_per_mm, least_share * short_side, most_share * short_side);
}

}  // namespace

bool TouchCircle::contains(glm::vec2 p) const {
  const glm::vec2 d = p - centre;
  return glm::dot(d, d) <= radius * radius;
}

// The result is above zero even for an empty screen, which falls back to 96 dots per inch. A 720
// pixel short side of unknown density gives about 11.1.
float touch_pixels_per_mm(float dpi, glm::vec2 screen) {
  if (dpi >= 50.0f && dpi <= 1000.0f) return dpi / kMmPerInch;
  const float short_side = std::min(screen.x, screen.y);
  return short_side > 0.0f ? short_side / kGuessedShortSideMm : 96.0f / kMmPerInch;
}

TouchLayout touch_layout(glm::vec2 screen, float pixels_per_mm, const TouchPlacement& placement) {
  TouchLayout l;
  l.screen = screen;
  l.pixels_per_mm = pixels_per_mm;
  l.stick_on_left = !placement.swap_sides;
  const float short_side = std::min(screen.x, screen.y);
  const float margin = kMarginMm * pixels_per_mm;
  const float lift = std::clamp(placement.lift_mm, 0.0f, kMaxLiftMm) * pixels_per_mm;
  // On a 720 pixel high landscape screen at 10 pixels per mm, the base height is 108 (the share
  // beats the 50 pixel margin); a 40 mm lift asks for 400 but adds only 216, giving 324.
  const float bottom = std::max(margin, kBottomShare * screen.y) + std::min(lift, 0.3f * short_side);
  l.stick.radius = sized(kStickMm, pixels_per_mm, short_side, 0.10f, 0.20f);
  l.fire.radius = sized(kFireMm, pixels_per_mm, short_side, 0.08f, 0.16f);
  l.run.radius = sized(kRunMm, pixels_per_mm, short_side, 0.055f, 0.11f);
  l.pause.radius = sized(kPauseMm, pixels_per_mm, short_side, 0.045f, 0.09f);
  // Laid out for the stick on the left, then mirrored when the sides are swapped.
  l.stick.centre = {margin + l.stick.radius, bottom + l.stick.radius};
  l.fire.centre = {screen.x - margin - l.fire.radius, bottom + l.fire.radius};
  // Run sits diagonally up and inward from Fire, its centre both radii plus the gap away, so the
  // drawn circles stay apart.
  const float apart = (l.fire.radius + l.run.radius + kGapMm * pixels_per_mm) * 0.7071f;
  l.run.centre = l.fire.centre + glm::vec2(-apart, apart);
  l.pause.centre = {margin + l.pause.radius, screen.y - 0.14f * screen.y - l.pause.radius};
  if (placement.swap_sides)
    for (TouchCircle* c : {&l.stick, &l.fire, &l.run, &l.pause}) c->centre.x = screen.x - c->centre.x;
  return l;
}

void TouchControls::set_screen(glm::vec2 screen, float pixels_per_mm) {
  if (screen == screen_ && pixels_per_mm == pixels_per_mm_) return;
  screen_ = screen;
  // Kept above zero because `take_look_mm` divides by it.
  pixels_per_mm_ = pixels_per_mm > 0.0f ? pixels_per_mm : 1.0f;
  relayout();
}

void TouchControls::set_placement(const TouchPlacement& placement) {
  placement_ = placement;
  relayout();
}

void TouchControls::relayout() { layout_ = touch_layout(screen_, pixels_per_mm_, placement_); }

TouchControls::Finger* TouchControls::find(FingerId id) {
  for (Finger& f : fingers_)
    if (f.id == id) return &f;
  return nullptr;
}

bool TouchControls::has_finger(FingerId finger) const {
  return std::any_of(fingers_.begin(), fingers_.end(), [finger](const Finger& f) { return f.id == finger; });
}

const TouchControls::Finger* TouchControls::stick_finger() const {
  for (const Finger& f : fingers_)
    if (f.role == Role::Stick) return &f;
  return nullptr;
}

TouchControls::Role TouchControls::down(FingerId finger, glm::vec2 p) {
  if (find(finger)) up(finger);  // a lost lift: the finger starts afresh
  auto near = [p](const TouchCircle& c) { return TouchCircle{c.centre, c.radius * kTouchSlack}.contains(p); };
  const bool stick_side = layout_.stick_on_left ? p.x < 0.5f * screen_.x : p.x >= 0.5f * screen_.x;
  Role role = Role::None;
  // Buttons are tested before the halves they lie in, or the stick or look would swallow their
  // taps; where enlarged circles overlap, the earlier test wins.
  if (near(layout_.pause)) {
    role = Role::Pause;
    pause_ = true;
  } else if (near(layout_.run)) {
    role = Role::Run;
    run_on_ = !run_on_;
  } else if (near(layout_.fire)) {
    role = Role::Fire;
  } else if (stick_side) {
    // A second finger here is still recorded, with no role, and does not inherit the stick when
    // the first lifts.
    if (!stick_finger()) {
      role = Role::Stick;
      stick_centre_ = near(layout_.stick) ? layout_.stick.centre : p;
    }
  } else {
    role = Role::Look;
  }
  fingers_.push_back({finger, role, p});
  return role;
}

void TouchControls::move(FingerId finger, glm::vec2 p) {
  Finger* f = find(finger);
  if (!f) return;
  // The drag is measured from the previous position, so this must run before `at` is overwritten.
  if (f->role == Role::Look || f->role == Role::Fire) look_px_ += p - f->at;
  f->at = p;
}

void TouchControls::up(FingerId finger) {
  const auto it = std::find_if(fingers_.begin(), fingers_.end(), [finger](const Finger& f) { return f.id == finger; });
  if (it == fingers_.end()) return;
  if (it->role == Role::Stick) run_on_ = false;
  fingers_.erase(it);
}

void TouchControls::release_all() {
  fingers_.clear();
  run_on_ = false;
  pause_ = false;
  look_px_ = glm::vec2(0.0f);
}

glm::vec2 TouchControls::move_axis() const {
  const Finger* f = stick_finger();
  if (!f || layout_.stick.radius <= 0.0f) return glm::vec2(0.0f);
  // One base radius is full push: with a radius of 110, a finger 55 pixels right of the centre
  // gives 0.5.
  glm::vec2 v = (f->at - stick_centre_) / layout_.stick.radius;
  const float length = glm::length(v);
  if (length < kDeadZone) return glm::vec2(0.0f);
  return length > 1.0f ? v / length : v;
}

glm::vec2 TouchControls::take_look_mm() {
  const glm::vec2 mm = look_px_ / pixels_per_mm_;
  look_px_ = glm::vec2(0.0f);
  return mm;
}

bool TouchControls::fire_held() const {
  return std::any_of(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.role == Role::Fire; });
}

bool TouchControls::take_pause() {
  const bool was = pause_;
  pause_ = false;
  return was;
}

TouchView TouchControls::view(bool shown) const {
  TouchView v;
  v.shown = shown;
  v.layout = layout_;
  v.stick = layout_.stick;
  v.knob = layout_.stick.centre;
  if (stick_finger()) {
    v.stick_held = true;
    v.stick.centre = stick_centre_;
    // The axis never exceeds length 1, so the knob stays within the base however far the finger
    // strays.
    v.knob = stick_centre_ + move_axis() * layout_.stick.radius;
  }
  v.fire_held = fire_held();
  v.run_on = run_on_;
  return v;
}

}  // namespace pb
