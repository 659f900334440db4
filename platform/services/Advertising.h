#pragma once
// The advertising service the game asks for banners, interstitials and rewarded videos. The game
// only asks; what is shown, and how often, is the service's affair. `advertising()` is never
// absent: the desktop service stands in by default.
#include <functional>
#include <string>
#include <vector>

namespace pb {

class World;

class AdvertisingService {
 public:
  virtual ~AdvertisingService() = default;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
  virtual void ShowInterstitial() = 0;
  virtual bool IsRewardedVideoAvailable() = 0;
  /// Called once when a rewarded video closes: `completed` is true when it was watched to the
  /// end, false when it was skipped or could not be shown; `advertiser` names who showed it.
  using OnRewardedClosed = std::function<void(bool completed, const std::string& advertiser)>;
  /// `on_closed` runs once the video has closed.
  virtual void ShowRewardedVideo(OnRewardedClosed on_closed) = 0;
  /// Records the user's consent to personalised advertising.
  virtual void SetUserConsent(bool personalised) = 0;
  /// Whether a consent choice was ever recorded (in this run or, where the service keeps it, an
  /// earlier one).
  virtual bool IsConsentRecorded() { return false; }
  /// Writes a line to the service's on-screen log (the game's log on the desktop).
  virtual void ScreenWriteLine(const std::string& line);
};

/// Desktop stand-in. Implements:
///   [x] every request logged ("Advertising: ...")
///   [x] rewarded video: an in-game overlay, "Sponsored break", with a 5-second countdown on
///       unscaled time and a close button ("CloseAd"); closing early completes false, waiting it
///       out completes true; the advertiser is "House Ads". With no world to draw in it completes
///       true at once.
///   [x] banner and interstitials: house adverts, drawn only while house ads are on (off by
///       default); the interstitial a full-window panel that closes by its button or after 5
///       seconds
///   [x] interstitials at most once every kInterstitialGapSeconds of wall time: the screens ask
///       as often as they like, the service declines (and logs) the ones that come too soon
///   [x] the banner is a full-width strip along the bottom that the other canvases make room
///       for (Canvas::reserve_bottom), so nothing that can be pressed sits under it
///   [x] consent (logged and kept; kept across runs in the file set by `set_consent_file`)
///   [ ] a rewarded video interrupted by a scene load closes without an answer
class DesktopAdvertising : public AdvertisingService {
 public:
  static constexpr float kRewardedSeconds = 5.0f;
  static constexpr float kInterstitialSeconds = 5.0f;
  static constexpr double kInterstitialGapSeconds = 180.0;
  /// The banner's strip, in reference pixels of a 1280 x 720 canvas.
  static constexpr float kBannerHeight = 76.0f;
  static constexpr const char* kAdvertiser = "House Ads";

  /// The world the overlays are drawn in; nullptr for none.
  void set_world(World* world) { world_ = world; }
  void set_house_ads(bool on);
  bool house_ads() const { return house_ads_; }

  void ShowBanner() override;
  void HideBanner() override;
  void ShowInterstitial() override;
  bool IsRewardedVideoAvailable() override { return true; }
  void ShowRewardedVideo(OnRewardedClosed on_closed) override;
  void SetUserConsent(bool personalised) override;
  bool IsConsentRecorded() override;
  bool consent() const { return consent_; }
  /// Where the consent choice is kept between runs ("" keeps it for this run only).
  void set_consent_file(std::string path);
  /// The wall clock interstitials are spaced by, in seconds (a steady clock unless a test sets
  /// one); nullptr puts the steady clock back.
  void set_clock(std::function<double()> seconds_now);

 private:
  World* world_ = nullptr;
  bool house_ads_ = false;
  bool banner_wanted_ = false;
  bool consent_ = false;
  bool consent_recorded_ = false;
  std::string consent_file_;
  std::function<double()> clock_;
  bool interstitial_shown_ = false;
  double last_interstitial_ = 0.0;
};

/// Test fake: records every request by name ("ShowInterstitial", ...); rewarded videos finish
/// when the test says so.
class RecordingAdvertising : public AdvertisingService {
 public:
  void ShowBanner() override { calls.push_back("ShowBanner"); }
  void HideBanner() override { calls.push_back("HideBanner"); }
  void ShowInterstitial() override { calls.push_back("ShowInterstitial"); }
  bool IsRewardedVideoAvailable() override { return rewarded_available; }
  void ShowRewardedVideo(OnRewardedClosed on_closed) override {
    calls.push_back("ShowRewardedVideo");
    pending_reward = std::move(on_closed);
  }
  void SetUserConsent(bool personalised) override {
    calls.push_back(personalised ? "SetUserConsent(true)" : "SetUserConsent(false)");
    consent_recorded = true;
  }
  bool IsConsentRecorded() override { return consent_recorded; }
  void ScreenWriteLine(const std::string& line) override { screen_lines.push_back(line); }
  /// Ends the pending rewarded video.
  void finish_rewarded_video(bool completed, const std::string& advertiser = "Test") {
    if (auto f = std::move(pending_reward)) f(completed, advertiser);
  }
  int count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call;
    return n;
  }

  std::vector<std::string> calls;
  std::vector<std::string> screen_lines;
  bool rewarded_available = true;
  bool consent_recorded = false;
  OnRewardedClosed pending_reward;
};

/// The current world's advertising service, else the calling thread's, else the thread's desktop
/// stand-in.
AdvertisingService& advertising();
/// Installs `service` (not owned) for the calling thread; nullptr puts the desktop service back.
void set_advertising(AdvertisingService* service);
/// Installs `service` (not owned) on `world` alone; nullptr lets it see its thread's again.
void set_advertising(World& world, AdvertisingService* service);

}  // namespace pb
