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
  /// `on_finished(true)` once the video was watched to the end; false when it was skipped or
  /// could not be shown.
  virtual void ShowRewardedVideo(std::function<void(bool completed)> on_finished) = 0;
  /// Records the user's consent to personalised advertising.
  virtual void SetUserConsent(bool personalised) = 0;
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
  void ShowRewardedVideo(std::function<void(bool completed)> on_finished) override;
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
  void ShowRewardedVideo(std::function<void(bool completed)> on_finished) override {
    calls.push_back("ShowRewardedVideo");
    pending_reward = std::move(on_finished);
  }
  void SetUserConsent(bool personalised) override {
    calls.push_back(personalised ? "SetUserConsent(true)" : "SetUserConsent(false)");
  }
  /// Ends the pending rewarded video.
  void finish_rewarded_video(bool completed) {
    if (auto f = std::move(pending_reward)) f(completed);
  }
  int count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call;
    return n;
  }

  std::vector<std::string> calls;
  bool rewarded_available = true;
  std::function<void(bool)> pending_reward;
};

AdvertisingService& advertising();
/// Installs `service` (not owned); nullptr puts the desktop service back.
void set_advertising(AdvertisingService* service);

}  // namespace pb
