#pragma once
// Where the interface tree lands on a screen of any size, for drawing and for pointing.
//
// Scaling: a canvas keeps its reference resolution's proportions by scaling uniformly with the
// shorter side (the smaller of width / reference width and height / reference height), and the
// canvas then grows along the other axis to cover the whole screen. Widgets anchored to an edge
// or corner stay on that edge or corner; centred ones stay centred; stretched ones (a panel's dim
// cover) fill the screen. At the reference aspect (16:9) this is exactly UiRect::rect() scaled.
//
// Reserved strips: a canvas may keep a strip along the bottom for itself (Canvas::reserve_bottom,
// an advertising banner); while it is shown, every other canvas is scaled into the screen above
// it, as if the screen were that much shorter.
//
// Order: canvases by sort_order (ties in creation order), each tree depth first, a parent before
// its children and siblings in the order they were attached. What is drawn later lies on top and
// takes the pointer first.
#include <iterator>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"

namespace pb {
class World;
}

namespace pb::ui {

struct CanvasScaling {
  float scale = 1.0f;        // screen pixels per reference pixel
  glm::vec2 size{0.0f};      // the canvas in reference pixels; covers the screen
};

/// [Limit: reference and screen sizes > 0; otherwise scale 1 and the screen's size.]
CanvasScaling canvas_scaling(glm::vec2 reference, glm::vec2 screen);

/// The rectangle UiRect::rect() gives `r`, but inside `parent` (reference pixels).
Rect place_rect(const UiRect& r, const Rect& parent);

/// One shown widget object, met in drawing order.
struct WidgetVisit {
  const Object* object;
  Rect rect;              // screen pixels, origin bottom left
  float alpha;            // product of the CanvasGroup alphas above and on it
  float scale;            // screen pixels per reference pixel of its canvas
  bool raycast_target;    // no CanvasGroup above or on it turns raycasts off
};

/// Root canvases of the world (a Canvas with none above it), in awake order.
void find_canvases(const World& world, std::vector<const Object*>& out);

/// Visits every active object under the canvases, in drawing order, calling visit(WidgetVisit).
/// Inactive objects hide their whole subtree.
template <class Visit>
void walk_ui(const std::vector<const Object*>& canvases, glm::vec2 screen, Visit&& visit);

/// The button a pointer at `point` (screen pixels, origin bottom left) lands on, or nullptr. The
/// topmost shown Image under the pointer takes it: its own Button or the nearest one above it.
/// So a panel's dim cover shields the buttons beneath it. The button may be one that cannot take
/// a click now (check can_click()).
Button* button_at(const std::vector<const Object*>& canvases, glm::vec2 screen, glm::vec2 point);

namespace detail {
/// Canvases in drawing order (by sort_order, ties in the given order); at most `capacity`.
std::size_t order_canvases(const std::vector<const Object*>& canvases, const Object** out, std::size_t capacity);
/// The visit of a root canvas: it covers `area` (screen pixels) whatever its own UiRect says.
WidgetVisit canvas_visit(const Object& canvas, const Rect& area, CanvasScaling& scaling);
/// The screen's area for the canvases that do not reserve a strip themselves: the screen above
/// the tallest strip a shown canvas reserves along the bottom.
Rect shared_area(const Object* const* canvases, std::size_t n, glm::vec2 screen);
/// The visit of `o` inside its parent's visit; false when `o` is hidden (and so its subtree).
bool child_visit(const Object& o, const WidgetVisit& parent, const Rect& parent_reference, Rect& reference,
                 WidgetVisit& out);

template <class Visit>
void walk_children(const Object& o, const WidgetVisit& visit_of_o, const Rect& reference_of_o, Visit& visit) {
  for (const Transform* c = o.transform().first_child(); c; c = c->next_sibling()) {
    Rect reference;
    WidgetVisit w;
    if (!child_visit(c->object(), visit_of_o, reference_of_o, reference, w)) continue;
    visit(static_cast<const WidgetVisit&>(w));
    walk_children(c->object(), w, reference, visit);
  }
}
}  // namespace detail

template <class Visit>
void walk_ui(const std::vector<const Object*>& canvases, glm::vec2 screen, Visit&& visit) {
  const Object* sorted[16];
  const std::size_t n = detail::order_canvases(canvases, sorted, std::size(sorted));
  const Rect shared = detail::shared_area(sorted, n, screen);
  for (std::size_t i = 0; i < n; ++i) {
    CanvasScaling s;
    const bool reserves = sorted[i]->get<Canvas>()->reserve_bottom > 0.0f;
    const WidgetVisit root = detail::canvas_visit(*sorted[i], reserves ? Rect{{0.0f, 0.0f}, screen} : shared, s);
    visit(root);
    detail::walk_children(*sorted[i], root, Rect{{0.0f, 0.0f}, s.size}, visit);
  }
}

}  // namespace pb::ui
