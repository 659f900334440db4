#include "scenes/Confirm.h"

#include <string>
#include <utility>

#include "platform/services/Dialogs.h"

namespace scenes {
namespace {

void Ask(const char* title, const char* confirm, std::function<void()> on_confirm) {
  // The answer may come after the screen that asked is gone: the action holds what it needs.
  pb::dialogs().ShowDialog(title, "", {confirm, kCancel},
                           [confirm = std::string(confirm), f = std::move(on_confirm)](const std::string& caption) {
                             if (caption == confirm && f) f();
                           });
}

}  // namespace

void AskToQuit(std::function<void()> quit) { Ask(kQuitTitle, kQuitConfirm, std::move(quit)); }
void AskToRestoreKeys(std::function<void()> restore) { Ask(kRestoreKeysTitle, kRestoreConfirm, std::move(restore)); }

}  // namespace scenes
