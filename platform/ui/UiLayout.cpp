/*
 * Turns anchored widget rectangles into screen rectangles and finds the button under a point. Root
 * canvases are collected first, then sorted; the strip reserved at the bottom is measured, and
 * each canvas is scaled into its area. The walk then goes down the tree, handing each child its
 * parent's visit and reference rectangle. Pointing uses that same walk, so it agrees with the
 * drawing order.
 */
#include "platform/ui/UiLayout.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace pb::ui {

CanvasScaling canvas_scaling(glm::vec2 reference, glm::vec2 screen) {
  CanvasScaling s;
  // Written as a negated test so that NaN sizes are turned away along with zero and negative ones.
  if (!(reference.x > 0.0f && reference.y > 0.0f && screen.x > 0.0f && screen.y > 0.0f)) {
    s.size = screen;
    return s;
  }
  // For a 1920x1080 reference on a 1280x1024 screen the scale is min(0.667, 0.948) = 0.667, and
  // the canvas becomes 1920x1536 reference pixels.
  s.scale = std::min(screen.x / reference.x, screen.y / reference.y);
  s.size = screen / s.scale;
  return s;
}

Rect place_rect(const UiRect& r, const Rect& parent) {
  const glm::vec2 span = parent.size();
  const glm::vec2 a0 = parent.min + span * r.anchor_min;
  const glm::vec2 a1 = parent.min + span * r.anchor_max;
  // With anchors 0 and 1 in a parent 100 wide, a size_delta of -20 gives 80; a centred pivot then
  // puts the edges at 10 and 90.
  const glm::vec2 size = (a1 - a0) + r.size_delta;
  const glm::vec2 pivot_at = a0 + (a1 - a0) * r.pivot + r.anchored_position;
  Rect out;
  out.min = pivot_at - size * r.pivot;
  out.max = out.min + size;
  return out;
}

void find_canvases(const World& world, std::vector<const Object*>& out) {
  out.clear();
  const LiveList<Canvas>* canvases = world.find_live_list<Canvas>();
  if (!canvases) return;
  for (const Canvas* c : canvases->items()) {
    const Object& o = c->object();
    if (o.is_pending_destroy()) continue;
    const Object* above = o.parent();
    // A nested canvas is left out because the walk meets it as a child of its root; listing it
    // would visit it twice.
    if (!above || !ui::canvas_of(*above)) out.push_back(&o);
  }
}

namespace detail {

std::size_t order_canvases(const std::vector<const Object*>& canvases, const Object** out, std::size_t capacity) {
  std::size_t n = 0;
  for (const Object* c : canvases) {
    // The cut comes before the sort, so the canvases kept are the first in the given order,
    // whatever their sort_order.
    if (n == capacity) break;
    if (c->active_in_hierarchy() && c->get<Canvas>()) out[n++] = c;
  }
  // Insertion sort: stable, and no scratch memory.
  for (std::size_t i = 1; i < n; ++i)
    for (std::size_t j = i; j > 0 && out[j]->get<Canvas>()->sort_order < out[j - 1]->get<Canvas>()->sort_order; --j)
      std::swap(out[j], out[j - 1]);
  return n;
}

Rect shared_area(const Object* const* canvases, std::size_t n, glm::vec2 screen) {
  float strip = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    const Canvas* c = canvases[i]->get<Canvas>();
    if (c->reserve_bottom <= 0.0f) continue;
    const float scale = canvas_scaling(c->reference_resolution, screen).scale;
    // Capped at half the screen, so the other canvases keep at least the upper half.
    strip = std::max(strip, std::min(c->reserve_bottom * scale, screen.y * 0.5f));
  }
  return {{0.0f, strip}, screen};
}

WidgetVisit canvas_visit(const Object& canvas, const Rect& area, CanvasScaling& s) {
  s = canvas_scaling(canvas.get<Canvas>()->reference_resolution, area.size());
  WidgetVisit w{&canvas, {area.min, area.min + s.size * s.scale}, 1.0f, s.scale, true};
  if (const CanvasGroup* g = canvas.get<CanvasGroup>()) {
    w.alpha = g->alpha;
    w.raycast_target = g->blocks_raycasts;
  }
  return w;
}

bool child_visit(const Object& o, const WidgetVisit& parent, const Rect& parent_reference, Rect& reference,
                 WidgetVisit& out) {
  if (!o.active_self() || o.is_pending_destroy()) return false;
  const UiRect* r = o.get<UiRect>();
  // An object without a UiRect passes its parent's rectangle on to its children.
  reference = r ? place_rect(*r, parent_reference) : parent_reference;
  // The parent's screen rectangle carries its canvas's place on the screen.
  const glm::vec2 origin = parent.rect.min - parent_reference.min * parent.scale;
  out = {&o, {origin + reference.min * parent.scale, origin + reference.max * parent.scale}, parent.alpha, parent.scale,
         parent.raycast_target};
  if (const CanvasGroup* g = o.get<CanvasGroup>()) {
    // Alphas multiply, but a raycast block is final: a group further down cannot turn raycasts on
    // again.
    out.alpha *= g->alpha;
    out.raycast_target = out.raycast_target && g->blocks_raycasts;
  }
  return true;
}

}  // namespace detail

Button* button_at(const std::vector<const Object*>& canvases, glm::vec2 screen, glm::vec2 point) {
  const Object* hit = nullptr;
  walk_ui(canvases, screen, [&](const WidgetVisit& w) {
    if (!w.raycast_target || !w.rect.contains(point)) return;
    const Image* image = w.object->get<Image>();
    if (image && image->enabled) hit = w.object;  // later visits lie on top
  });
  // The climb starts at the hit itself; an image with no button on or above it still absorbs the
  // pointer.
  for (const Object* o = hit; o; o = o->parent())
    if (Button* b = o->get<Button>()) return b;
  return nullptr;
}

}  // namespace pb::ui
