#pragma once
// Small native services: the device's model name and the product's name, the system's web
// browser, the share sheet, the store's rate-this-app prompt and quitting the application. Each
// accessor is never absent: until a desktop service is installed, a stand-in logs the request
// (and, for the device model, reads the machine's product name).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

class World;

// Device ------------------------------------------------------------------------------------------

class DeviceInfoService {
 public:
  virtual ~DeviceInfoService() = default;
  /// The device's model name ("ThinkPad T14 Gen 3", "Fire HD 10"...).
  virtual std::string DeviceModel() = 0;
  /// The application's product name as the store shows it.
  virtual std::string ProductName() = 0;
};

/// The desktop: the model is $PAINTBALL_DEVICE_MODEL when set (a setting, for trying the game as
/// another device), else the machine's product name from /sys/class/dmi/id/product_name, else
/// "Desktop". The product name is "Paintball Arena".
class DesktopDeviceInfo final : public DeviceInfoService {
 public:
  static constexpr const char* kProductFile = "/sys/class/dmi/id/product_name";
  std::string DeviceModel() override;
  std::string ProductName() override { return "Paintball Arena"; }
  /// Overrides the model name (nullopt goes back to reading it).
  void set_model(std::optional<std::string> model) { model_ = std::move(model); }

 private:
  std::optional<std::string> model_;
};

/// Test fake.
class FakeDeviceInfo final : public DeviceInfoService {
 public:
  std::string DeviceModel() override { return model; }
  std::string ProductName() override { return product; }
  std::string model = "Test Device";
  std::string product = "Test Product";
};

DeviceInfoService& device_info();
void set_device_info(DeviceInfoService* service);

// Web browser -------------------------------------------------------------------------------------

class WebBrowserService {
 public:
  virtual ~WebBrowserService() = default;
  /// Opens `url` in the system's browser.
  virtual void OpenURL(const std::string& url) = 0;
};

/// True for an address the browser may be given: "http://" or "https://" followed by a host, and
/// no control characters or spaces anywhere.
bool is_web_address(std::string_view url);

class RecordingWebBrowser final : public WebBrowserService {
 public:
  void OpenURL(const std::string& url) override { opened.push_back(url); }
  std::vector<std::string> opened;
};

WebBrowserService& web_browser();
void set_web_browser(WebBrowserService* service);

// Share sheet -------------------------------------------------------------------------------------

/// How a share sheet ended.
enum class ShareResult : int { Closed = 0, Completed = 1 };

class ShareService {
 public:
  using OnFinished = std::function<void(ShareResult)>;
  virtual ~ShareService() = default;
  /// Popovers (tablets) point at the last touch; the desktop has no popovers.
  virtual void SetPopoverToLastTouch() {}
  /// Shares `text` and `url`; `on_finished` runs once when the sheet closes.
  virtual void Share(const std::string& text, const std::string& url, OnFinished on_finished) = 0;
};

class RecordingShare final : public ShareService {
 public:
  void SetPopoverToLastTouch() override { popover_anchored = true; }
  void Share(const std::string& text, const std::string& url, OnFinished on_finished) override {
    shared.push_back({text, url});
    pending = std::move(on_finished);
  }
  void finish(ShareResult result) {
    if (auto f = std::move(pending)) f(result);
  }
  struct Shared {
    std::string text;
    std::string url;
  };
  std::vector<Shared> shared;
  OnFinished pending;
  bool popover_anchored = false;
};

ShareService& share();
void set_share(ShareService* service);

// Store rating ------------------------------------------------------------------------------------

class StoreRatingService {
 public:
  virtual ~StoreRatingService() = default;
  /// Asks the store to show its rate-this-app prompt now.
  virtual void RequestRating() = 0;
};

/// The desktop has no store: the request is logged and a note says so on screen.
class DesktopStoreRating final : public StoreRatingService {
 public:
  explicit DesktopStoreRating(World* world) : world_(world) {}
  void RequestRating() override;

 private:
  World* world_;
};

class RecordingStoreRating final : public StoreRatingService {
 public:
  void RequestRating() override { ++requests; }
  int requests = 0;
};

/// The current world's, else the calling thread's, else the logging stand-in.
StoreRatingService& store_rating();
/// For the calling thread; nullptr puts the stand-in back.
void set_store_rating(StoreRatingService* service);
/// On `world` alone; nullptr lets it see its thread's again.
void set_store_rating(World& world, StoreRatingService* service);

// Quit --------------------------------------------------------------------------------------------

class QuitService {
 public:
  virtual ~QuitService() = default;
  virtual void Quit() = 0;
  /// Whether the game can end itself here; a screen hides its quit button when it cannot.
  virtual bool available() const { return true; }
};

/// Ends the frame loop of the current world.
class DesktopQuit final : public QuitService {
 public:
  void Quit() override;
#ifdef __EMSCRIPTEN__
  bool available() const override { return false; }  // a page is closed by its reader
#endif
};

class RecordingQuit final : public QuitService {
 public:
  void Quit() override { ++requests; }
  int requests = 0;
};

QuitService& app_quit();
void set_app_quit(QuitService* service);

}  // namespace pb
