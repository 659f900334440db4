#pragma once
// Native alert dialogs: a title, a message and one or more buttons. The game asks and, for a
// dialog with several buttons, hears back the caption of the button pressed. `dialogs()` is never
// absent: until a desktop service is installed, a logging stand-in answers nothing.
#include <functional>
#include <string>
#include <vector>

namespace pb {

class World;

class DialogService {
 public:
  using OnPressed = std::function<void(const std::string& caption)>;
  virtual ~DialogService() = default;
  /// A dialog with one button that needs no answer.
  virtual void ShowAlert(const std::string& title, const std::string& message, const std::string& button) = 0;
  /// A dialog with several buttons; `on_pressed` is called once with the caption pressed. The
  /// last button is the one that cancels (Escape presses it).
  virtual void ShowDialog(const std::string& title, const std::string& message,
                          const std::vector<std::string>& buttons, OnPressed on_pressed) = 0;
};

/// Logs each request and shows nothing; a dialog with buttons is never answered.
class LoggingDialogs : public DialogService {
 public:
  void ShowAlert(const std::string& title, const std::string& message, const std::string& button) override;
  void ShowDialog(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                  OnPressed on_pressed) override;
};

/// Test fake: keeps every dialog; the test presses a caption of the newest open one.
class RecordingDialogs : public DialogService {
 public:
  struct Shown {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    OnPressed on_pressed;  // empty for an alert
  };
  void ShowAlert(const std::string& title, const std::string& message, const std::string& button) override {
    shown.push_back({title, message, {button}, {}});
  }
  void ShowDialog(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                  OnPressed on_pressed) override {
    shown.push_back({title, message, buttons, std::move(on_pressed)});
  }
  /// Presses `caption` on the newest dialog that has a callback; false when there is none.
  bool press(const std::string& caption) {
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
      if (it->on_pressed) {
        auto f = std::move(it->on_pressed);
        it->on_pressed = {};
        f(caption);
        return true;
      }
    return false;
  }
  std::vector<Shown> shown;
};

/// The current world's dialogs, else the calling thread's, else the logging stand-in.
DialogService& dialogs();
/// Installs `service` (not owned) for the calling thread; nullptr puts the logging stand-in back.
void set_dialogs(DialogService* service);
/// Installs `service` (not owned) on `world` alone; nullptr lets it see its thread's again.
void set_dialogs(World& world, DialogService* service);

}  // namespace pb
