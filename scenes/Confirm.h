#pragma once
// Questions the screens ask before doing what cannot be taken back, in the platform's dialogs.
#include <functional>

namespace scenes {

inline constexpr const char* kQuitTitle = "Quit Paintball Arena?";
inline constexpr const char* kQuitConfirm = "Quit";
inline constexpr const char* kRestoreKeysTitle = "Restore the default keys?";
inline constexpr const char* kRestoreConfirm = "Restore";
inline constexpr const char* kCancel = "Cancel";

/// Asks "Quit Paintball Arena?" ("Quit", "Cancel") and runs `quit` on "Quit".
void AskToQuit(std::function<void()> quit);
/// Asks "Restore the default keys?" ("Restore", "Cancel") and runs `restore` on "Restore".
void AskToRestoreKeys(std::function<void()> restore);

}  // namespace scenes
