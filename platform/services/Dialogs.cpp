/*
 * Routes each dialog request to the service chosen for the current world or thread, and falls back
 * to one that only writes the request to the log.
 */
#include "platform/services/Dialogs.h"

#include "platform/core/Log.h"
#include "platform/core/WorldService.h"

namespace pb {
namespace {
DialogService& logging_dialogs() {
  static LoggingDialogs logging;  // keeps nothing: one serves every thread
  return logging;
}
const WorldService<DialogService> g_service{&logging_dialogs};

// Yes and No give "Yes | No"; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& buttons) {
  std::string s;
  for (const auto& b : buttons) s += (s.empty() ? "" : " | ") + b;
  return s;
}
}  // namespace

void LoggingDialogs::ShowAlert(const std::string& title, const std::string& message, const std::string& button) {
  log::info("Dialog: " + title + ": " + message + " [" + button + "]");
}

// The callback is dropped uncalled, and whatever it captured by value goes with it.
void LoggingDialogs::ShowDialog(const std::string& title, const std::string& message,
                                const std::vector<std::string>& buttons, OnPressed) {
  log::info("Dialog: " + title + ": " + message + " [" + joined(buttons) + "] (no one to answer)");
}

DialogService& dialogs() { return g_service.get(); }
void set_dialogs(DialogService* service) { g_service.set_for_thread(service); }
void set_dialogs(World& world, DialogService* service) { g_service.set(world, service); }

}  // namespace pb
