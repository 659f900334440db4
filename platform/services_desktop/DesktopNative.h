#pragma once
// Desktop stand-ins that need the window system (SDL stays inside this library's sources).
//
// DesktopWebBrowser implements:
//   [x] opens http and https addresses in the system's browser through SDL_OpenURL (no shell)
//   [x] refuses anything else (file:, javascript:, addresses with spaces or control characters)
//       with a logged error
//
// DesktopShare implements:
//   [x] copies the text and the address, on a line of their own, to the clipboard
//   [x] says so in an on-screen note, or says the copy failed
//   [x] completes with Completed after a copy and with Closed when nothing could be copied
//   [ ] no system share sheet (there is none on the Linux desktop)
#include "platform/services/NativeServices.h"

namespace pb {

class World;

class DesktopWebBrowser final : public WebBrowserService {
 public:
  void OpenURL(const std::string& url) override;
};

class DesktopShare final : public ShareService {
 public:
  explicit DesktopShare(World* world) : world_(world) {}
  void Share(const std::string& text, const std::string& url, OnFinished on_finished) override;

 private:
  World* world_;
};

}  // namespace pb

#include "platform/services/Notifications.h"

namespace pb {

/// Desktop notifications through the session's notification daemon (libnotify). The first call
/// asks whether a daemon answers; without one every call returns false at once (and the reminder
/// shows only in the game), so a desktop without a daemon is asked just once.
DesktopNotifications::Popup make_libnotify_popup();

}  // namespace pb
