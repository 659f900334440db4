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

void DesktopAdvertising::ShowRewardedVideo(OnRewardedClosed on_closed) {
  log::info("Advertising: show rewarded video");
  if (on_closed) on_closed(true, "House");
}

void DesktopAdvertising::SetUserConsent(bool personalised) {
  consent_ = personalised;
  log::info(personalised ? "Advertising: consent to personalised ads given"
                         : "Advertising: consent to personalised ads refused");
}

void AdvertisingService::ScreenWriteLine(const std::string& line) { log::info("Advertising: " + line); }

AdvertisingService& advertising() { return *g_service; }
void set_advertising(AdvertisingService* service) { g_service = service ? service : &g_desktop; }

}  // namespace pb
