#pragma once
// Menus without a mouse. A button is reachable when a person could press it now: it is shown and
// interactable, and it is the topmost thing at its own centre (a dialog's or panel's dim cover
// shields everything beneath it). Focus moves between reachable buttons by direction, Accept
// clicks the focused one, Cancel clicks the topmost reachable cancel button (a screen's back or
// home button, a panel's resume, a dialog's last button).
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/Handle.h"
#include "platform/ui/Widgets.h"

namespace pb::ui {

enum class NavKey { Up, Down, Left, Right, Accept, Cancel };

struct ReachableButton {
  Button* button;
  Rect rect;  // screen pixels
};

/// Every reachable button of the world for a screen of `screen` pixels, in drawing order.
void reachable_buttons(const World& world, glm::vec2 screen, std::vector<ReachableButton>& out);
/// Whether `button` is reachable now.
bool is_reachable(const World& world, glm::vec2 screen, const Button& button);

class FocusNavigator {
 public:
  /// Handles one key press; true when it moved the focus or clicked a button. The first
  /// direction or Accept with nothing focused focuses the first reachable button.
  bool handle(World& world, glm::vec2 screen, NavKey key);
  /// The focused button, if it is still reachable; a lost focus is cleared.
  Button* focused(const World& world, glm::vec2 screen);
  void clear();
  /// Puts the focus on `b` (nullptr clears it), as a pointer resting on it might.
  void set_focus(Button* b) { focus(b); }

 private:
  void focus(Button* b);
  Handle<Button> focused_;
  std::vector<ReachableButton> scratch_;
};

}  // namespace pb::ui
