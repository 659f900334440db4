/*
 * Opens web addresses, copies shared text to the clipboard and shows reminders as desktop
 * notifications, through SDL and libnotify. Each path reports failure in the log and carries on.
 * Sharing also tells the player through a toast when it has a world, and popups tell their caller
 * by returning false.
 */
#include "platform/services_desktop/DesktopNative.h"

#include <SDL.h>

#include "platform/core/Log.h"
#include "platform/services/Toast.h"

namespace pb {

void DesktopWebBrowser::OpenURL(const std::string& url) {
  if (!is_web_address(url)) {
    log::error("Web browser: refused to open '" + url + "': not an http or https address");
    return;
  }
  log::info("Web browser: opening " + url);
  if (SDL_OpenURL(url.c_str()) != 0) log::error("Web browser: could not open " + url + ": " + SDL_GetError());
}

void DesktopShare::Share(const std::string& text, const std::string& url, OnFinished on_finished) {
  const std::string shared = url.empty() ? text : text + "\n" + url;
  // The clipboard belongs to SDL's video subsystem; when that is not running, the copy is not
  // tried and counts as failed.
  const bool copied = SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(shared.c_str()) == 0;
  if (copied) {
    log::info("Share: copied to the clipboard: " + shared);
    if (world_) toast::show(*world_, "Copied to the clipboard: " + (url.empty() ? text : url));
  } else {
    log::warning(std::string("Share: could not copy to the clipboard: ") + SDL_GetError());
    if (world_) toast::show(*world_, "Could not copy to the clipboard");
  }
  // The callback runs before Share returns, on success and failure alike.
  if (on_finished) on_finished(copied ? ShareResult::Completed : ShareResult::Closed);
}

}  // namespace pb

#ifdef __EMSCRIPTEN__

namespace pb {
// A page has no desktop notifications: reminders show in the game.
DesktopNotifications::Popup make_libnotify_popup() { return {}; }
}  // namespace pb

#else

#include <libnotify/notify.h>

namespace pb {

DesktopNotifications::Popup make_libnotify_popup() {
  return [](const std::string& title, const std::string& body) {
    // One answer serves the whole process, shared by every popup this function hands out.
    static int daemon = -1;  // -1 not asked yet, 0 none, 1 answers
    if (daemon < 0) {
      // Set before asking, so a failure at either step below stands as "none" and is not retried.
      daemon = 0;
      if (notify_is_initted() || notify_init("Paintball Arena")) {
        char* name = nullptr;
        if (notify_get_server_info(&name, nullptr, nullptr, nullptr)) {
          daemon = 1;
          log::info(std::string("Notifications: desktop daemon ") + (name ? name : "?") + " answers");
        }
        g_free(name);
      }
      if (!daemon) log::info("Notifications: no desktop notification daemon answers; reminders show in the game");
    }
    if (!daemon) return false;
    NotifyNotification* n = notify_notification_new(title.c_str(), body.c_str(), nullptr);
    GError* error = nullptr;
    const bool shown = notify_notification_show(n, &error);
    if (!shown) {
      log::warning(std::string("Notifications: the daemon refused: ") + (error ? error->message : "?"));
      // The error belongs to this code once libnotify sets it; clearing accepts null as well.
      g_clear_error(&error);
    }
    g_object_unref(G_OBJECT(n));
    return shown;
  };
}

}  // namespace pb

#endif
