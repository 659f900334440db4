/*
 * Keeps the current implementation of each native service and hands it out through the accessors
 * at the end. Device info, browser, share and quit sit in process-wide pointers that start at
 * built-in objects and return to them on nullptr, so the accessors dereference without a check.
 * Store rating goes through a WorldService instead, so a world or a thread can have its own. The
 * setters take no ownership: an installed service must outlive its use.
 */
#include "platform/services/NativeServices.h"

#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/core/WorldService.h"
#include "platform/services/Files.h"
#include "platform/services/Toast.h"

namespace pb {
namespace {

class LoggingWebBrowser final : public WebBrowserService {
 public:
  void OpenURL(const std::string& url) override { log::info("Web browser (none on this run): " + url); }
};

class LoggingShare final : public ShareService {
 public:
  void Share(const std::string& text, const std::string& url, OnFinished on_finished) override {
    log::info("Share (none on this run): " + text + " " + url);
    // The callback runs before Share returns, so a caller must have its own state ready before
    // calling.
    if (on_finished) on_finished(ShareResult::Closed);
  }
};

class LoggingStoreRating final : public StoreRatingService {
 public:
  void RequestRating() override { log::info("Store rating prompt (none on this run)"); }
};

DesktopDeviceInfo g_device;
DeviceInfoService* g_device_service = &g_device;
LoggingWebBrowser g_logging_browser;
WebBrowserService* g_browser = &g_logging_browser;
LoggingShare g_logging_share;
ShareService* g_share = &g_logging_share;
StoreRatingService& logging_rating() {
  static LoggingStoreRating logging;  // keeps nothing: one serves every thread
  return logging;
}
const WorldService<StoreRatingService> g_rating{&logging_rating};
DesktopQuit g_quit;
QuitService* g_quit_service = &g_quit;

// Strips whitespace at both ends and keeps inner spaces: "Fire HD 10\n" gives "Fire HD 10". Blank
// text gives an empty string, which DeviceModel takes as no name.
std::string trimmed(std::string s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

}  // namespace

std::string DesktopDeviceInfo::DeviceModel() {
  if (model_) return *model_;
  if (const char* env = std::getenv("PAINTBALL_DEVICE_MODEL"); env && *env) return env;
  std::string error;
  // A file that is missing, unreadable or over 4096 bytes is no error to the caller: the name
  // falls through to "Desktop".
  if (auto text = files().read_all(kProductFile, 4096, error))
    if (std::string name = trimmed(*text); !name.empty()) return name;
  return "Desktop";
}

bool is_web_address(std::string_view url) {
  std::string_view rest;
  if (url.rfind("https://", 0) == 0)
    rest = url.substr(8);
  else if (url.rfind("http://", 0) == 0)
    rest = url.substr(7);
  else
    return false;
  if (rest.empty() || rest.front() == '/') return false;
  for (const char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  return true;
}

void DesktopStoreRating::RequestRating() {
  log::info("Store rating prompt: the desktop build has no store to rate in");
  if (world_) toast::show(*world_, "Thank you! Ratings are given in the app stores.");
}

void DesktopQuit::Quit() {
  log::info("Quit requested");
  // Outside any world there is no frame loop to end, so the request is only logged.
  if (World* w = World::current()) w->quit();
}

DeviceInfoService& device_info() { return *g_device_service; }
void set_device_info(DeviceInfoService* s) { g_device_service = s ? s : &g_device; }
WebBrowserService& web_browser() { return *g_browser; }
void set_web_browser(WebBrowserService* s) { g_browser = s ? s : &g_logging_browser; }
ShareService& share() { return *g_share; }
void set_share(ShareService* s) { g_share = s ? s : &g_logging_share; }
StoreRatingService& store_rating() { return g_rating.get(); }
void set_store_rating(StoreRatingService* s) { g_rating.set_for_thread(s); }
void set_store_rating(World& world, StoreRatingService* s) { g_rating.set(world, s); }
QuitService& app_quit() { return *g_quit_service; }
void set_app_quit(QuitService* s) { g_quit_service = s ? s : &g_quit; }

}  // namespace pb
