// The reminder scheduled each launch: its record, one manager per run, the events it logs.
#include <gtest/gtest.h>

#include "kit/Vesk_GameController.h"
#include "kit/Vesk_NotificationManager.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/services/Notifications.h"
#include "platform/services/Toast.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

namespace {

using namespace std::chrono;

// Runs the notification manager against a service that records its calls, so tests can read what
// was scheduled and fire platform events by hand. The fixture installs that service globally, and
// make() adds a manager whose work starts when the world runs. One test swaps in the desktop
// service instead, to follow a reminder from one run of the game to the next.
class VeskNotificationManagerTest : public ::testing::Test {
 protected:
  VeskNotificationManagerTest() { pb::set_notifications(&service); }
  // The global pointer refers to a member of this fixture, so it is cleared before that member is
  // destroyed.
  ~VeskNotificationManagerTest() override { pb::set_notifications(nullptr); }

  // The fields are filled in while the build scope is still open, so they are in place when the
  // manager first runs. Callers then run a frame before looking at what was scheduled.
  Vesk_NotificationManager* make(int time_seconds, pb::RepeatInterval interval) {
    pb::World::BuildScope scope(world);
    auto* m = world.create_object("Notifications")->add<Vesk_NotificationManager>();
    m->Time = time_seconds;
    m->Interval = interval;
    m->Title = "Paintball Arena";
    m->Message = {"One", "Two", "Three"};
    return m;
  }

  test::TestWorld world;
  pb::RecordingNotifications service;
};

TEST_F(VeskNotificationManagerTest, ALaunchWithdrawsRegistersAndSchedulesOneDailyReminder) {
  // The manager reads the clock itself, so the exact due time is unknown. It must lie between 24
  // hours after this moment and 24 hours after the check.
  const auto before = pb::WallClock::now();
  make(86400, pb::RepeatInterval::Day);
  world.frames(2);
  // The order matters: withdrawing after scheduling would remove the new reminder too.
  EXPECT_EQ(service.calls, (std::vector<std::string>{"CancelAllLocalNotifications", "ClearNotifications",
                                                     "RegisterNotificationTypes(7)", "ScheduleLocalNotification"}));
  ASSERT_EQ(service.scheduled.size(), 1u);
  const pb::LocalNotification& n = service.scheduled[0];
  EXPECT_GE(n.fireDate, before + hours(24));
  EXPECT_LE(n.fireDate, pb::WallClock::now() + hours(24));
  EXPECT_EQ(n.repeatInterval, pb::RepeatInterval::Day);
  EXPECT_EQ(n.soundName, "Notification.mp3");
  EXPECT_EQ(n.userInfo, (std::map<std::string, std::string>{{"data", "custom data"}}));
  EXPECT_TRUE(n.ios.hasAction);
  EXPECT_EQ(n.ios.alertAction, "alert action");
  EXPECT_EQ(n.android.contentTitle, "Paintball Arena");
  EXPECT_EQ(n.android.largeIcon, "Icon.png");
  const std::vector<std::string> messages = {"One", "Two", "Three"};
  EXPECT_NE(std::find(messages.begin(), messages.end(), n.alertBody), messages.end());
  EXPECT_NE(std::find(messages.begin(), messages.end(), n.android.tickerText), messages.end());
}

// The two queued numbers differ on purpose. Index 0 gives "One" and index 2 gives "Three"; a
// single pick used for both would make the texts equal.
TEST_F(VeskNotificationManagerTest, TickerAndBodyAreSeparatePicks) {
  Vesk_NotificationManager* m = make(0, pb::RepeatInterval::None);
  world.random().push_next(0);  // the ticker is picked first
  world.random().push_next(2);  // then the body
  const pb::LocalNotification n = m->CreateNotification(0, pb::RepeatInterval::None);
  EXPECT_EQ(n.android.tickerText, "One");
  EXPECT_EQ(n.alertBody, "Three");
  EXPECT_LE(n.fireDate, pb::WallClock::now());  // Time 0: due at once
}

TEST_F(VeskNotificationManagerTest, ASecondManagerGoesAtOnceAndNothingIsScheduledTwice) {
  Vesk_NotificationManager* first = make(60, pb::RepeatInterval::None);
  world.frames(1);
  EXPECT_TRUE(first->object().is_kept_across_loads());
  // The next scene brings its own manager while the first is kept across the load, so for a moment
  // there are two. The counts below show that the second neither scheduled a reminder nor left a
  // listener behind.
  world.register_scene("Next", [this](pb::World&) { make(60, pb::RepeatInterval::None); });
  world.load_scene_now("Next");
  world.frames(2);
  EXPECT_EQ(Vesk_NotificationManager::Instance->get(), first);
  EXPECT_EQ(service.scheduled.size(), 1u);
  EXPECT_EQ(service.listener_count(), 1u);
}

TEST_F(VeskNotificationManagerTest, ThePlatformsEventsAreLogged) {
  make(60, pb::RepeatInterval::None);
  world.frames(1);
  // Capture starts after the launch frame, so only the lines logged for the events fired below are
  // compared.
  pb::LogCapture log;
  service.fire_launch_local();
  service.fire_launch_remote();
  service.fire_receive_local();
  service.fire_receive_remote();
  service.fire_register_remote("token", "no network");
  EXPECT_EQ(log.texts(), (std::vector<std::string>{
                             "Application did launch with local notification.",
                             "Application did launch with remote notification.",
                             "Application received local notification.",
                             "Application received remote notification.",
                             "Request to register for remote notification finished. Error = no network.",
                         }));
}

TEST_F(VeskNotificationManagerTest, TheLastRunsDueReminderShowsBeforeTheLaunchWithdrawsIt) {
  test::TempDir dir;
  // Both services read this variable through their clock function, so changing it moves time for
  // them without waiting.
  auto now = pb::WallClock::now();
  {
    // This service ends with the block, as a closed game would. The reminder reaches the next
    // service only through the shared directory.
    pb::DesktopNotifications last_run(world, dir.path(), [&] { return now; });
    pb::LocalNotification n;
    n.alertBody = "Come back";
    n.fireDate = now + seconds(30);
    last_run.ScheduleLocalNotification(n);
  }
  now += hours(2);  // it fell due while the game was closed
  pb::DesktopNotifications service_now(world, dir.path(), [&] { return now; });
  std::vector<std::string> popups;
  service_now.set_popup([&](const std::string&, const std::string& body) { return popups.push_back(body), true; });
  // The manager uses whichever service is installed when it runs, so the swap has to come before
  // make().
  pb::set_notifications(&service_now);
  make(86400, pb::RepeatInterval::None);
  world.frames(1);  // the manager's first frame: withdraw, then schedule
  EXPECT_EQ(popups, std::vector<std::string>{"Come back"});
  pb::Object* toasts = world.find(pb::toast::kCanvasName);
  EXPECT_NE(toasts, nullptr) << "the in-game note";
  world.run_for(2.0);
  EXPECT_EQ(popups.size(), 1u) << "shown once";
  ASSERT_EQ(service_now.reminders().size(), 1u);  // only this launch's reminder
  EXPECT_NE(service_now.reminders()[0].notification.alertBody, "Come back");
  // service_now is local and is gone once the test returns, so the global pointer goes back to the
  // fixture's service first.
  pb::set_notifications(&service);
}

// Each accessor is read on an empty record, then two are read again with an object set.
// ShowMarkerInfo is true only while the marker is missing.
TEST(VeskGameControllerTest, RecordAccessors) {
  test::TestWorld world;
  Vesk::GameController::PlayerAttributes player;
  EXPECT_EQ(player.GetPlayerName(), "No Player Assigned !");
  player.PlayerObject = world.create_object("Hero");
  EXPECT_EQ(player.GetPlayerName(), "Hero");

  Vesk::GameController::ObjectivesInfo objective;
  EXPECT_TRUE(objective.ShowMarkerInfo());
  objective.ObjectiveMarker = world.create_object("Marker");
  EXPECT_FALSE(objective.ShowMarkerInfo());

  Vesk::GameController::LevelData level;
  EXPECT_FALSE(level.IsTimerEnabled() || level.IsRewardsEnabled() || level.IsSecondaryPlayersEnabled());
  EXPECT_EQ(level.GetLevelName(), "");
}

}  // namespace
