/*
 * Lets keys stand in for the pointer by keeping one focused button and moving it between the
 * buttons that can be pressed now. The reachable list is rebuilt on each key press, so a focus
 * hidden by a new panel is noticed before it is used. Reachability relies on the pointer's own hit
 * test, which keeps keys and mouse in agreement.
 */
#include "platform/ui/UiNavigation.h"

#include <limits>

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
    // Drawing order read backwards meets the topmost cancel button first.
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
    // With no reachable button this clears the old focus. Accept also ends here when nothing is
    // focused, so that press picks a button without clicking it.
    focus(first);
    return first != nullptr;
  }
  // `current` cannot be null here, because `from` was found by matching it in the list.
  if (key == NavKey::Accept) return current->click();

  // The nearest button that lies ahead, counting sideways distance double so that moving down
  // a column beats jumping to a neighbouring one.
  const glm::vec2 dir = direction_of(key);
  const glm::vec2 at = from->rect.center();
  Button* best = nullptr;
  float best_cost = std::numeric_limits<float>::max();
  for (const ReachableButton& r : scratch_) {
    if (r.button == current) continue;
    const glm::vec2 d = r.rect.center() - at;
    const float ahead = d.x * dir.x + d.y * dir.y;
    // Skips buttons behind, or no more than a pixel ahead, so Down never picks one in the same
    // row.
    if (ahead <= 1.0f) continue;
    const float side = std::abs(d.x * dir.y - d.y * dir.x);
    // Going down from (400, 300), a button at (400, 200) costs 100, while one at (460, 240) costs
    // 60 + 2 * 60 = 180 and loses although it is nearer. On equal cost the one drawn earlier
    // stays.
    const float cost = ahead + 2.0f * side;
    if (cost < best_cost) {
      best_cost = cost;
      best = r.button;
    }
  }
  // There is no wrapping round: at the edge the focus stays where it is.
  if (!best) return false;
  focus(best);
  return true;
}

}  // namespace pb::ui
