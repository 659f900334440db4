#pragma once
// The advertising service the game asks for banners, interstitials and rewarded videos. The game
// only asks; what is shown, and how often, is the service's affair. `advertising()` is never
// absent: the desktop service stands in by default.
#include <functional>
#include <string>
#include <vector>

namespace pb {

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
  /// Writes a line to the service's on-screen log (the game's log on the desktop).
  virtual void ScreenWriteLine(const std::string& line);
};

/// Desktop stand-in. Implements:
///   [x] banner show/hide (logged)
///   [x] interstitial (logged)
///   [x] rewarded video: always available, completes at once (logged)
///   [x] consent (logged and kept)
///   [ ] in-game overlays with close button and countdown (drawn once the renderer exists)
class DesktopAdvertising : public AdvertisingService {
 public:
  void ShowBanner() override;
  void HideBanner() override;
  void ShowInterstitial() override;
  bool IsRewardedVideoAvailable() override { return true; }
  void ShowRewardedVideo(OnRewardedClosed on_closed) override;
  void SetUserConsent(bool personalised) override;
  bool consent() const { return consent_; }

 private:
  bool consent_ = false;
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
  }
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
  OnRewardedClosed pending_reward;
};

AdvertisingService& advertising();
/// Installs `service` (not owned); nullptr puts the desktop service back.
void set_advertising(AdvertisingService* service);

}  // namespace pb
