#pragma once
// Desktop stand-in for native alert dialogs. Implements:
//   [x] a one-button alert and a dialog of several buttons, as modal in-game panels: a title, a
//       message and a row of buttons, each button's object named after its caption
//   [x] the caption pressed is handed to the callback once; the panel closes first, so the
//       callback may open the next dialog
//   [x] input behind a dialog is blocked: its dim cover takes every pointer press and the menu
//       focus reaches only its buttons; Escape or the gamepad's B presses the last button
//   [x] every dialog is logged
//   [ ] dialogs survive a scene load: a scene change closes them unanswered
#include "platform/services/Dialogs.h"

namespace pb {

class World;

class DesktopDialogs : public DialogService {
 public:
  explicit DesktopDialogs(World& world) : world_(world) {}
  void ShowAlert(const std::string& title, const std::string& message, const std::string& button) override;
  void ShowDialog(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                  OnPressed on_pressed) override;

 private:
  World& world_;
};

}  // namespace pb
