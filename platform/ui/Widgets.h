#pragma once
// The retained interface tree. Widgets are components on scene objects, so showing and hiding a
// panel is activating its object, and a widget lives under its parent's rectangle. A Canvas on
// a root object sets the reference resolution; UiRect places each widget inside its parent's
// rectangle with anchors, a pivot, an offset and a size. The renderer draws the same tree; tests
// read texts and fills and click buttons by handle.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Behaviour.h"
#include "platform/core/World.h"
#include "platform/ui/TextLayout.h"

namespace pb {

struct Prefab;

using Colour = glm::vec4;  // red, green, blue, alpha in 0..1

/// The engine's standard colours.
namespace colours {
inline constexpr Colour red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Colour yellow{1.0f, 0.92f, 0.016f, 1.0f};
inline constexpr Colour green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Colour white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Colour black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Colour clear{0.0f, 0.0f, 0.0f, 0.0f};
}  // namespace colours

/// Root of an interface tree, laid out at `reference_resolution` and scaled to the screen.
class Canvas : public Listed<Canvas> {
 public:
  glm::vec2 reference_resolution{1280.0f, 720.0f};
  /// Drawing order among canvases: higher on top.
  int sort_order = 0;
  /// A strip along the bottom of the screen this canvas keeps for itself (reference pixels; 0
  /// for none). While it is shown every other canvas is laid out in the screen above the strip,
  /// so nothing of theirs sits under it (an advertising banner).
  float reserve_bottom = 0.0f;
};

/// An axis-aligned rectangle in reference pixels, origin at the bottom left.
struct Rect {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  glm::vec2 size() const { return max - min; }
  glm::vec2 center() const { return (min + max) * 0.5f; }
  bool contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
};

/// Placement of a widget inside its parent's rectangle.
class UiRect : public Component {
 public:
  /// Anchors as fractions of the parent rectangle; equal anchors pin a point, unequal ones stretch.
  glm::vec2 anchor_min{0.5f};
  glm::vec2 anchor_max{0.5f};
  /// The point of this rectangle that sits on the anchor point, as fractions of its size.
  glm::vec2 pivot{0.5f};
  /// Offset of the pivot from the anchor point (reference pixels).
  glm::vec2 anchored_position{0.0f};
  /// Size added to the anchors' span (reference pixels); the whole size when anchors are equal.
  glm::vec2 size_delta{100.0f, 30.0f};
  /// Turn about the axis out of the screen, in degrees, counter-clockwise, about the pivot. The
  /// turn is drawn for this widget and carried by its children.
  float rotation_degrees = 0.0f;

  /// Fills the parent: anchors at the corners, no offset.
  void stretch_to_parent();
  /// This rectangle in its canvas's reference pixels.
  Rect rect() const;
};

enum class TextAlign : std::uint8_t { Left, Center, Right };

class Text : public Component {
 public:
  std::string text;
  float font_size = 24.0f;  // reference pixels
  Colour colour{1.0f};
  TextAlign align = TextAlign::Center;
  bool enabled = true;  // a disabled label keeps its text but is not drawn
  /// The smallest size the text shrinks to where wrapping is not enough (reference pixels); 0
  /// gives the usual floor (ui::kShrinkFloor of font_size, at least ui::kMinShrunkSize).
  float min_font_size = 0.0f;

  void set_text(std::string value) { text = std::move(value); }
  bool is_shown() const { return enabled && is_live(); }
  /// The text as it is drawn in a box of `box` reference pixels: wrapped at spaces and shrunk
  /// where needed (ui::fit_text). Kept until the text, its size or the box changes.
  const ui::FittedText& fitted(glm::vec2 box) const;
  /// Leaves the text's storage to ui::take_text.
  void on_destroy() override;

 private:
  mutable ui::FittedText fit_;
  mutable std::uint64_t fit_source_ = 0;  // a hash of the text laid out
  mutable glm::vec2 fit_box_{-1.0f};
  mutable float fit_size_ = -1.0f;
  mutable float fit_floor_ = -1.0f;
};

enum class FillMethod : std::uint8_t { None, Horizontal, Vertical, Radial };

class Image : public Component {
 public:
  Colour colour{1.0f};
  FillMethod fill_method = FillMethod::None;
  /// Share of the image drawn, from the left (or bottom, or clockwise from the top).
  float fill_amount() const { return fill_amount_; }
  /// [Limit: 0..1] values outside are clamped.
  void set_fill_amount(float amount);
  /// Name of the shape the renderer draws ("" is a plain rectangle; e.g. "circle", "crosshair").
  std::string shape;
  bool enabled = true;

 private:
  float fill_amount_ = 1.0f;
};

/// Alpha and interactivity for a whole subtree.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocks_raycasts = true;
};

class Button : public Behaviour {
 public:
  bool interactable = true;
  Colour normal_colour{1.0f};
  Colour hover_colour{0.9f, 0.9f, 0.9f, 1.0f};
  Colour pressed_colour{0.7f, 0.7f, 0.7f, 1.0f};
  Colour disabled_colour{0.6f, 0.6f, 0.6f, 0.5f};

  /// Actions run in the order they were added, on each click.
  void add_on_click(std::function<void()> action) { on_click_.push_back(std::move(action)); }
  void clear_on_click() { on_click_.clear(); }
  /// Whether a click would be taken now: live, interactable, and no group above forbids it.
  bool can_click() const;
  /// Clicks the button as a person would: runs the actions if it can take a click.
  bool click();

  bool hovered = false;  // set by the input layer
  bool pressed = false;
  /// Chosen for the keyboard or gamepad: Enter or A clicks it. Set by the focus navigation.
  bool focused = false;
  /// Escape or the gamepad's B clicks the topmost shown cancel button: a screen's back or home
  /// button, a panel's resume, a dialog's last button.
  bool cancel = false;

 private:
  std::vector<std::function<void()>> on_click_;
};

/// Stacks the active children of its object from the top down, newest last: kill and join
/// messages line up without overlapping.
class VerticalLayout : public Behaviour {
 public:
  float spacing = 4.0f;  // reference pixels between children
  void late_update() override;
  /// Places the children now (the layout also runs once a frame).
  void arrange();
};

namespace ui {
/// Called with each button of `world` that takes a click, before its actions run (a replay
/// records the clicks of a match); one listener a world, an empty function for none.
void set_click_listener(World& world, std::function<void(const Button&)> listener);
/// The Canvas this widget is drawn in (nearest ancestor with one), or nullptr.
Canvas* canvas_of(const Object& object);
/// Effective alpha: the product of every CanvasGroup above and on this object.
float group_alpha(const Object& object);
/// Makes a child widget object with a UiRect.
Object* make_widget(World& world, std::string_view name, Transform* parent);
/// Clones a label template under `parent` and gives it `text`; nullptr when the template is
/// missing or makes no Text.
Text* clone_label(World& world, const Prefab* label_template, Transform* parent, std::string text);
/// An empty string with room already made, taken from the texts of labels this world destroyed:
/// labels cloned and destroyed in a steady rhythm (kill messages) then cost no heap allocation.
std::string take_text(World& world);
}  // namespace ui

}  // namespace pb
