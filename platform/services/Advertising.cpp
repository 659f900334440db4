#include "platform/services/Advertising.h"

#include "platform/core/Log.h"

namespace pb {
namespace {
DesktopAdvertising g_desktop;
AdvertisingService* g_service = &g_desktop;
}  // namespace

void DesktopAdvertising::ShowBanner() { log::info("Advertising: show banner"); }
void DesktopAdvertising::HideBanner() { log::info("Advertising: hide banner"); }
void DesktopAdvertising::ShowInterstitial() { log::info("Advertising: show interstitial"); }

void DesktopAdvertising::ShowRewardedVideo(std::function<void(bool completed)> on_finished) {
  log::info("Advertising: show rewarded video");
  if (on_finished) on_finished(true);
}

void DesktopAdvertising::SetUserConsent(bool personalised) {
  consent_ = personalised;
  log::info(personalised ? "Advertising: consent to personalised ads given"
                         : "Advertising: consent to personalised ads refused");
}

AdvertisingService& advertising() { return *g_service; }
void set_advertising(AdvertisingService* service) { g_service = service ? service : &g_desktop; }

}  // namespace pb
