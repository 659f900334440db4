// The desktop stand-ins drawn as in-game overlays: dialogs and the rewarded video.
#include <gtest/gtest.h>

#include "platform/services/Advertising.h"
#include "platform/services/DesktopDialogs.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiNavigation.h"
#include "support/TestWorld.h"

namespace {

constexpr glm::vec2 kScreen{1280.0f, 720.0f};

// Gives null both when no object has the name and when the object has no Button, so a caller that
// uses the result at once relies on the dialog being open.
pb::Button* button_named(pb::World& world, const char* name) {
  pb::Object* o = world.find(name);
  return o ? o->get<pb::Button>() : nullptr;
}

TEST(DesktopDialogsTest, ADialogAnswersOnceWithTheCaptionAndShieldsWhatLiesBeneath) {
  test::TestWorld world;
  pb::Object* canvas = world.create_object("Menu");
  canvas->add<pb::Canvas>();
  pb::Object* under = pb::ui::make_widget(world, "Play", &canvas->transform());
  under->add<pb::Image>();
  pb::Button* play = under->add<pb::Button>();

  pb::DesktopDialogs dialogs(world);
  std::vector<std::string> answers;
  dialogs.ShowDialog("Confirm your purchase", "Do you want to buy it?", {"Purchase", "Cancel"},
                     [&](const std::string& caption) { answers.push_back(caption); });
  // A frame is run after each change to the overlays, before the tests look for objects or ask
  // what can be reached.
  world.frames(1);
  EXPECT_FALSE(pb::ui::is_reachable(world, kScreen, *play)) << "the dialog's cover lies on top";
  pb::Button* purchase = button_named(world, "Purchase");
  ASSERT_NE(purchase, nullptr);
  EXPECT_TRUE(pb::ui::is_reachable(world, kScreen, *purchase));

  // Escape presses the last button; a second press of any button answers nothing more.
  pb::ui::FocusNavigator nav;
  EXPECT_TRUE(nav.handle(world, kScreen, pb::ui::NavKey::Cancel));
  // The pointer is still good because the answered dialog stays in the world until the frame ends.
  // That same delay is why a second click is possible and must be ignored.
  purchase->click();
  EXPECT_EQ(answers, std::vector<std::string>{"Cancel"});
  world.frames(1);
  EXPECT_EQ(world.find("Dialog"), nullptr) << "closed at the end of the frame";
  EXPECT_TRUE(pb::ui::is_reachable(world, kScreen, *play));
}

TEST(DesktopDialogsTest, TheCallbackMayOpenTheNextDialog) {
  test::TestWorld world;
  pb::DesktopDialogs dialogs(world);
  // The callback runs inside the click on the first dialog, while that one still exists. When it
  // closes at the end of the frame, only the first may go, and the alert opened meanwhile must
  // remain.
  dialogs.ShowDialog("First", "One", {"Go", "Cancel"},
                     [&](const std::string&) { dialogs.ShowAlert("Item Purchased", "Done", "Ok"); });
  world.frames(1);
  button_named(world, "Go")->click();
  world.frames(1);
  ASSERT_NE(world.find("Dialog"), nullptr);
  ASSERT_NE(button_named(world, "Ok"), nullptr);
  EXPECT_TRUE(pb::ui::is_reachable(world, kScreen, *button_named(world, "Ok")));
}

// One way for the video to end, and what the callback should then report. The name also becomes
// the test's name, so it may hold only letters and digits.
struct RewardedCase {
  const char* name;
  double close_after;  // seconds; < 0: never closed by hand
  bool completed;
};

class RewardedVideoTest : public ::testing::TestWithParam<RewardedCase> {};

TEST_P(RewardedVideoTest, ClosingEarlyCompletesFalseAndWaitingItOutTrue) {
  const RewardedCase c = GetParam();
  test::TestWorld world;
  // With the scale at zero, a countdown on scaled time would stand still and the waited-out case
  // would never finish.
  world.time().set_time_scale(0.0f);  // the countdown runs on unscaled time
  pb::DesktopAdvertising ads;
  ads.set_world(&world);
  int calls = 0;
  bool completed = false;
  std::string advertiser;
  ads.ShowRewardedVideo([&](bool done, const std::string& who) {
    ++calls;
    completed = done;
    advertiser = who;
  });
  world.frames(1);
  ASSERT_NE(world.find("RewardedVideo"), nullptr);
  if (c.close_after >= 0.0) {
    world.run_for(c.close_after);
    button_named(world, "CloseAd")->click();
  }
  // Long enough for an untouched countdown to run out. After a close by hand it checks instead
  // that the old countdown does not call back a second time.
  world.run_for(6.0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(completed, c.completed);
  EXPECT_EQ(advertiser, pb::DesktopAdvertising::kAdvertiser);
  EXPECT_EQ(world.find("RewardedVideo"), nullptr);
}

// Closing after four seconds still counts as early, so the countdown has to last longer than that,
// yet end within the six seconds run afterwards.
INSTANTIATE_TEST_SUITE_P(, RewardedVideoTest,
                         ::testing::Values(RewardedCase{"ClosedAtOnce", 0.0, false},
                                           RewardedCase{"ClosedAfterFourSeconds", 4.0, false},
                                           RewardedCase{"WaitedOut", -1.0, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(DesktopAdvertisingTest, HouseAdsAreDrawnOnlyWhenTurnedOn) {
  test::TestWorld world;
  pb::DesktopAdvertising ads;
  ads.set_world(&world);
  ads.ShowInterstitial();
  ads.ShowBanner();
  world.frames(1);
  EXPECT_EQ(world.find("Interstitial"), nullptr);
  EXPECT_EQ(world.find("BannerAd"), nullptr);
  // ShowBanner was called while house ads were off and is not called again, so the request must
  // have been remembered.
  ads.set_house_ads(true);
  world.frames(1);
  EXPECT_NE(world.find("BannerAd"), nullptr) << "a banner asked for earlier appears";
  ads.ShowInterstitial();
  world.frames(1);
  EXPECT_NE(world.find("Interstitial"), nullptr);
  world.run_for(5.5);
  EXPECT_EQ(world.find("Interstitial"), nullptr) << "closes by itself";
  ads.HideBanner();
  world.frames(1);
  EXPECT_EQ(world.find("BannerAd"), nullptr);
}

TEST(DesktopAdvertisingTest, InterstitialsComeAtMostOnceEveryThreeMinutesOfWallTime) {
  test::TestWorld world;
  pb::DesktopAdvertising ads;
  ads.set_world(&world);
  ads.set_house_ads(true);
  double now = 1000.0;
  // The clock reads now by reference, so the loop can jump through minutes without running the
  // world for that long.
  ads.set_clock([&] { return now; });
  int shown = 0;
  // Asked at 0 s, 5 s, 179 s, 180 s and 200 s: only the first and the one at 180 s are shown.
  for (double at : {0.0, 5.0, 179.0, 180.0, 200.0}) {
    now = 1000.0 + at;
    ads.ShowInterstitial();
    world.frames(1);
    if (pb::Object* o = world.find("Interstitial")) {
      ++shown;
      // Hardly any world time passes between requests, so an ad left open would be found again in
      // the next round and counted twice.
      world.destroy(o);
      world.frames(1);
    }
  }
  EXPECT_EQ(shown, 2);
}

TEST(DesktopAdvertisingTest, TheBannerKeepsAStripOfItsOwnThatTheScreensMakeRoomFor) {
  test::TestWorld world;
  pb::Object* screen = world.create_object("Screen");
  screen->add<pb::Canvas>();
  screen->add<pb::UiRect>();
  pb::Object* back = pb::ui::make_widget(world, "Back", &screen->transform());
  auto* r = back->get<pb::UiRect>();
  // Anchored and pivoted at the bottom middle, the button sits 10 units above the lower edge, just
  // where the banner goes, unless the layout lifts it.
  r->anchor_min = r->anchor_max = r->pivot = {0.5f, 0.0f};
  r->anchored_position = {0.0f, 10.0f};
  r->size_delta = {200.0f, 60.0f};
  back->add<pb::Image>();
  auto* button = back->add<pb::Button>();

  pb::DesktopAdvertising ads;
  ads.set_world(&world);
  ads.set_house_ads(true);
  ads.ShowBanner();
  world.frames(1);
  // Screens of different shapes, 16:9, 4:3 and an ultra-wide one, since the strip must fit
  // whatever scale the canvases take.
  for (glm::vec2 size : {glm::vec2{1280, 720}, glm::vec2{800, 600}, glm::vec2{2560, 1080}}) {
    std::vector<const pb::Object*> canvases;
    pb::ui::find_canvases(world, canvases);
    pb::Rect band, back_rect;
    pb::ui::walk_ui(canvases, size, [&](const pb::ui::WidgetVisit& w) {
      if (w.object->name() == "Band") band = w.rect;
      if (w.object == back) back_rect = w.rect;
    });
    EXPECT_NEAR(band.min.y, 0.0f, 0.01f) << size.x;
    EXPECT_NEAR(band.max.x, size.x, 0.01f) << "the band spans the screen";
    EXPECT_GE(back_rect.min.y, band.max.y) << size.x << ": the screen's button sits above the banner";
    EXPECT_TRUE(pb::ui::is_reachable(world, size, *button));
  }
  ads.HideBanner();
  world.frames(1);
  std::vector<const pb::Object*> canvases;
  pb::ui::find_canvases(world, canvases);
  // Back at its own offset of 10, the button shows that the strip was given up and not merely
  // hidden.
  pb::ui::walk_ui(canvases, {1280, 720}, [&](const pb::ui::WidgetVisit& w) {
    if (w.object == back) {
      EXPECT_NEAR(w.rect.min.y, 10.0f, 0.01f) << "no strip kept once the banner is gone";
    }
  });
}

TEST(DesktopDialogsTest, ADialogGrowsToItsTextWithinTheScreen) {
  test::TestWorld world;
  pb::DesktopDialogs dialogs(world);
  const std::string long_message =
      "Your coins, unlocked guns and levels go back to the start. This cannot be undone. " + std::string(
      "And this sentence is here only to make the message run over several lines of the box.");
  for (const std::string& message : {std::string("Short."), long_message}) {
    // The callback is left empty because no button is pressed here; only the layout is looked at.
    dialogs.ShowDialog("Reset progress?", message, {"Reset", "Cancel"}, {});
    world.frames(1);
    pb::Object* dialog = world.find("Dialog");
    ASSERT_NE(dialog, nullptr);
    const pb::Transform* box = dialog->transform().find("Cover")->find("Box");
    const glm::vec2 size = box->object().get<pb::UiRect>()->size_delta;
    // On the 1280 by 720 reference screen these limits leave at least 40 at each side and 20 above
    // and below a centred box.
    EXPECT_LE(size.x, 1200.0f);
    EXPECT_LE(size.y, 680.0f);
    const pb::Transform* label = box->find("Message");
    const glm::vec2 label_box = label->object().get<pb::UiRect>()->size_delta;
    const pb::ui::FittedText& fit = label->object().get<pb::Text>()->fitted(label_box);
    EXPECT_TRUE(fit.fits) << message;
    // Text can be made to fit by shrinking the font as well, so an unchanged font size is what
    // proves the box did the growing.
    EXPECT_EQ(fit.font_size, label->object().get<pb::Text>()->font_size) << "grown, not shrunk";
    if (message == long_message) {
      EXPECT_GT(size.x, 680.0f);
      EXPECT_GT(fit.lines, 1);
    }
    // Removed by hand, since both rounds look the dialog up by the same name and the second must
    // not find the first one's box.
    world.destroy(dialog);
    world.frames(1);
  }
}

}  // namespace
