/*
 * Shows dialogs as panels in the world and answers with the caption pressed. An alert is a dialog
 * with one button and no callback. The buttons of a dialog share one answer and a handle to the
 * panel: a press destroys the panel, empties the answer and then calls back.
 */
#include "platform/services/DesktopDialogs.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/Overlay.h"

namespace pb {

void DesktopDialogs::ShowAlert(const std::string& title, const std::string& message, const std::string& button) {
  ShowDialog(title, message, {button}, {});
}

void DesktopDialogs::ShowDialog(const std::string& title, const std::string& message,
                                const std::vector<std::string>& buttons, OnPressed on_pressed) {
  std::string captions;
  for (const auto& b : buttons) captions += (captions.empty() ? "" : " | ") + b;
  log::info("Dialog: " + title + ": " + message + " [" + captions + "]");
  // An empty list still gets one button, so the panel can be closed; the log line above shows the
  // list as given, "[]".
  const std::vector<std::string> shown = buttons.empty() ? std::vector<std::string>{"Ok"} : buttons;

  overlay::Panel panel = overlay::make_panel(world_, "Dialog", overlay::kDialogOrder, {680.0f, 300.0f},
                                             {0.0f, 0.0f, 0.0f, 0.55f});
  overlay::add_label(world_, panel.box, "Title", title, 95.0f, 36.0f, colours::white);
  overlay::add_label(world_, panel.box, "Message", message, 20.0f, 24.0f, {0.85f, 0.88f, 0.95f, 1.0f});
  // One shared answer for every button, so the callback runs at most once.
  auto answer = std::make_shared<OnPressed>(std::move(on_pressed));
  Handle<Object> root(panel.root);
  World* world = &world_;
  for (Button* b : overlay::add_buttons(world_, panel.box, shown)) {
    const std::string caption = b->object().name();
    b->add_on_click([answer, root, world, caption] {
      Object* o = root.get();
      // A second press on a panel already closing is dropped here.
      if (!o || o->is_pending_destroy()) return;
      world->destroy(o);
      if (OnPressed f = std::exchange(*answer, OnPressed{})) f(caption);
    });
  }
}

}  // namespace pb
