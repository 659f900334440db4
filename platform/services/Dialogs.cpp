#include "platform/services/Dialogs.h"

#include "platform/core/Log.h"

namespace pb {
namespace {
LoggingDialogs g_logging;
DialogService* g_service = &g_logging;

// Puts the separator before each caption but the first: {"Yes", "No"} gives "Yes | No".
std::string joined(const std::vector<std::string>& buttons) {
  std::string s;
  for (const auto& b : buttons) s += (s.empty() ? "" : " | ") + b;
  return s;
}
}  // namespace

void LoggingDialogs::ShowAlert(const std::string& title, const std::string& message, const std::string& button) {
  log::info("Dialog: " + title + ": " + message + " [" + button + "]");
}

void LoggingDialogs::ShowDialog(const std::string& title, const std::string& message,
                                const std::vector<std::string>& buttons, OnPressed) {
  log::info("Dialog: " + title + ": " + message + " [" + joined(buttons) + "] (no one to answer)");
}

DialogService& dialogs() { return *g_service; }
void set_dialogs(DialogService* service) { g_service = service ? service : &g_logging; }

}  // namespace pb
