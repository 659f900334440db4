/*
 * Plays the part of an advertising service on the desktop by building its own adverts as overlay
 * objects in the game world. Interstitials and rewarded videos share show_advert, whose countdown
 * component closes the overlay and reports through a callback whether the time was waited out. The
 * banner is a separate, lasting object that is found again by its name. Consent is held in memory
 * and, when a file is set, mirrored there. Without a world nothing can be drawn, and the calls
 * only log, keep their flags or answer at once.
 */
#include "platform/services/Advertising.h"

#include <chrono>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/core/WorldService.h"
#include "platform/services/Files.h"
#include "platform/services/Overlay.h"

namespace pb {
namespace {

// The stand-in keeps the consent and the interstitials' spacing: one a thread.
AdvertisingService& desktop_advertising() {
  thread_local DesktopAdvertising desktop;
  return desktop;
}
const WorldService<AdvertisingService> g_service{&desktop_advertising};

constexpr const char* kBannerName = "BannerAd";
constexpr Colour kAdCover{0.02f, 0.03f, 0.05f, 0.88f};
constexpr Colour kHeadline{1.0f, 0.84f, 0.2f, 1.0f};
constexpr Colour kBody{0.85f, 0.88f, 0.95f, 1.0f};

// Counts an advert down on unscaled time (adverts run while the game is paused) and closes it:
// by its button before the end (`on_close(false)`), or by itself at the end (`on_close(true)`).
class AdvertCountdown : public Behaviour {
 public:
  // Seconds left. It must be set before the first update: left at 0, the advert would close at
  // once as waited out.
  float remaining = 0.0f;
  Text* label = nullptr;        // inside this overlay's own tree
  // Only the pointer is kept, so the text must outlive the advert; the callers here pass literals.
  const char* counting = "";    // "%d" is replaced by the seconds left
  std::function<void(bool)> on_close;

  void update() override {
    remaining -= time().unscaled_delta_time();
    if (remaining <= 0.0f) {
      close(true);
      return;
    }
    if (label) {
      std::string text = counting;
      // Rounding up makes 4.2 seconds read 5, and the last number shown is 1, since reaching 0
      // closes the advert before this point.
      if (const auto at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, std::to_string(static_cast<int>(std::ceil(remaining))));
      label->text = text;
    }
  }

  void close(bool waited_out) {
    // The button and the timer can both ask to close before the object is gone. The first one wins
    // and the callback runs once.
    if (object().is_pending_destroy()) return;
    world().destroy(&object());
    // Reading on_close after destroy() relies on destruction being deferred. The callback is moved
    // out before it runs, so nothing it does can reach it a second time, and an empty one is
    // skipped.
    if (auto f = std::exchange(on_close, {})) f(waited_out);
  }
};

// Builds the panel, its labels and the close button, then hands the timing to an AdvertCountdown
// on the panel's root. `on_close` may be empty when nobody needs the outcome.
AdvertCountdown* show_advert(World& world, const char* name, const char* title, const char* counting,
                             float seconds, std::function<void(bool)> on_close) {
  overlay::Panel panel = overlay::make_panel(world, name, overlay::kAdvertOrder, {720.0f, 400.0f}, kAdCover);
  overlay::add_label(world, panel.box, "Title", title, 150.0f, 40.0f, kHeadline);
  overlay::add_label(world, panel.box, "Advert", "PAINTBALL ARENA", 70.0f, 44.0f, colours::white);
  Text* pitch = overlay::add_label(world, panel.box, "Pitch", "Four markers, six bots, one yard.\nUnlock the Marksman today.",
                                   0.0f, 24.0f, kBody);
  pitch->object().get<UiRect>()->size_delta.y = 64.0f;  // two lines
  Text* countdown = overlay::add_label(world, panel.box, "Countdown", "", -70.0f, 24.0f, kBody);
  World::BuildScope scope(world);
  auto* timer = panel.root->add<AdvertCountdown>();
  timer->remaining = seconds;
  timer->label = countdown;
  timer->counting = counting;
  timer->on_close = std::move(on_close);
  Button* close = overlay::add_buttons(world, panel.box, {"CLOSE"}).front();
  close->object().set_name("CloseAd");
  Handle<AdvertCountdown> handle(timer);
  // The click holds a handle, not the raw timer pointer, so a click arriving after the timer is
  // gone does nothing.
  close->add_on_click([handle] {
    if (AdvertCountdown* t = handle.get()) t->close(false);
  });
  return timer;
}

void show_banner(World& world) {
  // The name marks the one banner of a world, so asking again while it is up adds no second one.
  if (world.find(kBannerName)) return;
  World::BuildScope scope(world);
  Object* root = world.create_object(kBannerName);
  // A strip of its own along the bottom: every other canvas is laid out above it.
  auto* canvas = root->add<Canvas>();
  canvas->sort_order = overlay::kAdvertOrder;
  // Must equal the height of the band below, or the other canvases would overlap it or leave a
  // gap.
  canvas->reserve_bottom = DesktopAdvertising::kBannerHeight;
  root->add<UiRect>();
  Object* band = ui::make_widget(world, "Band", &root->transform());
  auto* b = band->get<UiRect>();
  // The anchors span the parent's bottom edge, so a width delta of 0 means full width, and the
  // pivot at the bottom makes the height grow upwards.
  b->anchor_min = {0.0f, 0.0f};
  b->anchor_max = {1.0f, 0.0f};
  b->pivot = {0.5f, 0.0f};
  b->size_delta = {0.0f, DesktopAdvertising::kBannerHeight};
  band->add<Image>()->colour = {0.03f, 0.04f, 0.06f, 1.0f};
  Object* strip = ui::make_widget(world, "Strip", &band->transform());
  auto* r = strip->get<UiRect>();
  r->anchor_min = r->anchor_max = {0.5f, 0.5f};
  r->size_delta = {728.0f, 64.0f};
  strip->add<Image>()->colour = {0.09f, 0.11f, 0.16f, 0.92f};
  Object* text = ui::make_widget(world, "Text", &strip->transform());
  text->get<UiRect>()->stretch_to_parent();
  auto* t = text->add<Text>();
  t->text = "<color=#FFD633>AD</color>  Paintball Arena: the Hornet fires eight a second";
  t->font_size = 22.0f;
  // A scene change leaves the banner up; HideBanner or set_house_ads(false) takes it down.
  world.keep_across_loads(root);
}

}  // namespace

// Leaves banner_wanted_ alone, so a banner removed by switching off comes back when house ads are
// switched on again.
void DesktopAdvertising::set_house_ads(bool on) {
  house_ads_ = on;
  if (!world_) return;
  if (on && banner_wanted_) show_banner(*world_);
  if (!on)
    if (Object* b = world_->find(kBannerName)) world_->destroy(b);
}

void DesktopAdvertising::ShowBanner() {
  log::info("Advertising: show banner");
  // The wish is kept even while house ads are off, for set_house_ads to act on later.
  banner_wanted_ = true;
  if (world_ && house_ads_) show_banner(*world_);
}

void DesktopAdvertising::HideBanner() {
  log::info("Advertising: hide banner");
  banner_wanted_ = false;
  if (world_)
    if (Object* b = world_->find(kBannerName)) world_->destroy(b);
}

// The clock counts in seconds. An empty function brings back the steady clock, which changes of
// the system time do not affect.
void DesktopAdvertising::set_clock(std::function<double()> seconds_now) { clock_ = std::move(seconds_now); }

void DesktopAdvertising::ShowInterstitial() {
  if (!house_ads_) {
    log::info("Advertising: show interstitial (house ads off)");
    return;
  }
  const double now = clock_ ? clock_()
                            : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // last_interstitial_ means something only once one was shown, hence the flag. A declined call
  // does not move it, so asking repeatedly never lengthens the wait.
  if (interstitial_shown_ && now - last_interstitial_ < kInterstitialGapSeconds) {
    log::info("Advertising: show interstitial (declined: one was shown under 3 minutes ago)");
    return;
  }
  log::info("Advertising: show interstitial");
  // Checked before the time is noted, so a call without a world does not use up the gap.
  if (!world_) return;
  interstitial_shown_ = true;
  last_interstitial_ = now;
  show_advert(*world_, "Interstitial", "Sponsored", "Closes in %d", kInterstitialSeconds, {});
}

// Neither the house ads switch nor the interstitial gap applies here. Without a world the callback
// runs before this returns and reports the video as watched, so a caller waiting for its reward is
// not left hanging.
void DesktopAdvertising::ShowRewardedVideo(OnRewardedClosed on_closed) {
  log::info("Advertising: show rewarded video");
  if (!world_) {
    if (on_closed) on_closed(true, kAdvertiser);
    return;
  }
  show_advert(*world_, "RewardedVideo", "Sponsored break", "Reward in %d", kRewardedSeconds,
              [on_closed = std::move(on_closed)](bool waited_out) {
                log::info(waited_out ? "Advertising: rewarded video watched to the end"
                                     : "Advertising: rewarded video closed early");
                if (on_closed) on_closed(waited_out, kAdvertiser);
              });
}

void DesktopAdvertising::set_consent_file(std::string path) {
  consent_file_ = std::move(path);
  if (consent_file_.empty() || !files().exists(consent_file_)) return;
  std::string error;
  if (const auto text = files().read_all(consent_file_, 64, error)) {
    consent_recorded_ = true;
    // A prefix test, so the trailing newline does not matter. Other content counts as a recorded
    // refusal, while a missing or unreadable file leaves the choice unrecorded.
    consent_ = text->rfind("personalised", 0) == 0;
  }
}

bool DesktopAdvertising::IsConsentRecorded() { return consent_recorded_; }

void DesktopAdvertising::SetUserConsent(bool personalised) {
  // Memory is updated first: if the write below fails, the choice still holds for this run and
  // only an error is logged.
  consent_ = personalised;
  consent_recorded_ = true;
  if (std::string error; !consent_file_.empty() &&
                         !files().write_atomic(consent_file_, personalised ? "personalised\n" : "refused\n", error))
    log::error("Advertising: cannot keep the consent choice in " + consent_file_ + ": " + error);
  log::info(personalised ? "Advertising: consent to personalised ads given"
                         : "Advertising: consent to personalised ads refused");
}

void AdvertisingService::ScreenWriteLine(const std::string& line) { log::info("Advertising: " + line); }

AdvertisingService& advertising() { return g_service.get(); }
void set_advertising(AdvertisingService* service) { g_service.set_for_thread(service); }
void set_advertising(World& world, AdvertisingService* service) { g_service.set(world, service); }

}  // namespace pb
