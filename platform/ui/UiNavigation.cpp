#include "platform/ui/UiNavigation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/ui/UiLayout.h"

namespace pb::ui {
namespace {

glm::vec2 direction_of(NavKey key) {
  switch (key) {
    case NavKey::Up: return {0.0f, 1.0f};
    case NavKey::Down: return {0.0f, -1.0f};
    case NavKey::Left: return {-1.0f, 0.0f};
    case NavKey::Right: return {1.0f, 0.0f};
    default: return {0.0f, 0.0f};
  }
}

}  // namespace

void reachable_buttons(const World& world, glm::vec2 screen, std::vector<ReachableButton>& out) {
  out.clear();
  std::vector<const Object*> canvases;
  find_canvases(world, canvases);
  walk_ui(canvases, screen, [&](const WidgetVisit& w) {
    Button* b = w.object->get<Button>();
    if (b && b->can_click()) out.push_back({b, w.rect});
  });
  // Each candidate is hit-tested at its centre and dropped if something else answers there.
  // erase_if keeps the drawing order, which Cancel and the first focus depend on.
  std::erase_if(out, [&](const ReachableButton& r) { return button_at(canvases, screen, r.rect.center()) != r.button; });
}

bool is_reachable(const World& world, glm::vec2 screen, const Button& button) {
  std::vector<ReachableButton> all;
  reachable_buttons(world, screen, all);
  for (const ReachableButton& r : all)
    if (r.button == &button) return true;
  return false;
}

void FocusNavigator::focus(Button* b) {
  // The old flag is cleared before the new one is set, so focusing the same button again leaves it
  // focused.
  if (Button* old = focused_.get()) old->focused = false;
  focused_ = Handle<Button>(b);
  if (b) b->focused = true;
}

void FocusNavigator::clear() { focus(nullptr); }

Button* FocusNavigator::focused(const World& world, glm::vec2 screen) {
  Button* b = focused_.get();
  if (b && !is_reachable(world, screen, *b)) {
    clear();
    return nullptr;
  }
  return b;
}

bool FocusNavigator::handle(World& world, glm::vec2 screen, NavKey key) {
  reachable_buttons(world, screen, scratch_);
  if (key == NavKey::Cancel) {
    for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it)
      if (it->button->cancel) return it->button->click();
    return false;
  }
  Button* current = focused_.get();
  const ReachableButton* from = nullptr;
  for (const ReachableButton& r : scratch_)
    if (r.button == current) from = &r;
  if (!from) {
    // Nothing focused (or the focus went away with its panel): start at the first button that
    // is not a way back, else at any.
    Button* first = nullptr;
    for (const ReachableButton& r : scratch_)
      if (!r.button->cancel) {
        first = r.button;
        break;
      }
    if (!first && !scratch_.empty()) first = scratch_.front().button;
    focus(first);
    return first != nullptr;
  }
  if (key == NavKey::Accept) return current->click();

  // The nearest button that lies ahead, by the buttons' edges: a candidate is ahead when its
  // centre lies past the far edge of the focused button in the direction pressed. Its distance is
  // the gap between the two rectangles along that direction plus twice the gap across it (zero
  // when they overlap across), so a button straight ahead beats one off to the side; ties go to
  // the one whose centre is closest across.
  constexpr float kOffCourse = 1.0e6f;
  const glm::vec2 dir = direction_of(key);
  const glm::vec2 across{std::abs(dir.y), std::abs(dir.x)};
  const glm::vec2 along = glm::abs(dir);
  const float sign = dir.x + dir.y;  // +1 right or up, -1 left or down
  const Rect& at = from->rect;
  const float far_edge = glm::dot(sign > 0.0f ? at.max : at.min, along);
  Button* best = nullptr;
  float best_cost = std::numeric_limits<float>::max();
  float best_tie = std::numeric_limits<float>::max();
  for (const ReachableButton& r : scratch_) {
    if (r.button == current) continue;
    const glm::vec2 c = r.rect.center();
    if ((glm::dot(c, along) - far_edge) * sign <= 0.0f) continue;
    const float near_edge = glm::dot(sign > 0.0f ? r.rect.min : r.rect.max, along);
    const float gap = std::max((near_edge - far_edge) * sign, 0.0f);
    const float lo = glm::dot(r.rect.min, across), hi = glm::dot(r.rect.max, across);
    const float at_lo = glm::dot(at.min, across), at_hi = glm::dot(at.max, across);
    const float side_gap = std::max({lo - at_hi, at_lo - hi, 0.0f});
    // Buttons more to the side than ahead come only after every one that is more ahead.
    const float cost = gap + 2.0f * side_gap + (side_gap > gap ? kOffCourse : 0.0f);
    const float tie = std::abs(glm::dot(c - at.center(), across));
    if (cost < best_cost - 0.5f || (cost < best_cost + 0.5f && tie < best_tie)) {
      best_cost = cost;
      best_tie = tie;
      best = r.button;
    }
  }
  if (!best) return false;
  focus(best);
  return true;
}

}  // namespace pb::ui
