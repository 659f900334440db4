// The desktop reminders: kept on disk, shown when due (note and daemon), withdrawn for good.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/services/Files.h"
#include "platform/services/Notifications.h"
#include "platform/services/Toast.h"
#include "platform/ui/Widgets.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

namespace {

using namespace std::chrono;

// Counts the calls, so a test can check that the listener heard of a reminder apart from its being
// shown.
struct Heard : pb::NotificationListener {
  int received = 0;
  void DidReceiveLocalNotification() override { ++received; }
};

class DesktopNotificationsTest : public ::testing::Test {
 protected:
  // The due time is fixed from now as it stands at the call; moving now afterwards is what makes
  // the reminder due.
  pb::LocalNotification reminder(seconds in, pb::RepeatInterval repeat = pb::RepeatInterval::None) {
    pb::LocalNotification n;
    n.alertBody = "The yard misses you";
    n.android.contentTitle = "Paintball Arena";
    n.fireDate = now + in;
    n.repeatInterval = repeat;
    return n;
  }
  // The clock lambda reads the now member at each call, so a test moves time by changing it.
  // Popups are recorded instead of sent, and true reports them as shown. Each service uses the
  // same folder, so a second make() acts as the next run of the game.
  std::unique_ptr<pb::DesktopNotifications> make() {
    auto n = std::make_unique<pb::DesktopNotifications>(world, dir.path(), [this] { return now; });
    n->set_popup([this](const std::string& title, const std::string& body) {
      popups.push_back(title + ": " + body);
      return true;
    });
    // The service is given a plain pointer. The tests hold it in a local, so it is gone before the
    // fixture and its heard member are.
    n->Subscribe(&heard);
    return n;
  }
  // No canvas means that no toast has been made yet; otherwise each child of Lines is one note.
  int toasts_shown() const {
    pb::Object* canvas = world.find(pb::toast::kCanvasName);
    if (!canvas) return 0;
    int n = 0;
    for (pb::Transform* c = canvas->transform().find("Lines")->first_child(); c; c = c->next_sibling()) ++n;
    return n;
  }

  test::TempDir dir;
  test::TestWorld world;
  pb::WallClock::time_point now = pb::WallClock::time_point(seconds(1'800'000'000));
  std::vector<std::string> popups;
  Heard heard;
};

TEST_F(DesktopNotificationsTest, ADueReminderShowsOnceAsNoteAndPopupAndIsHeard) {
  auto service = make();
  service->ScheduleLocalNotification(reminder(seconds(60)));
  // World time and the wall clock are separate here: run_for gives the service a chance to check,
  // while now decides whether a reminder is due.
  world.run_for(1.1);
  EXPECT_TRUE(popups.empty());
  now += seconds(60);
  world.run_for(1.1);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0], "Paintball Arena: The yard misses you");
  EXPECT_EQ(toasts_shown(), 1);
  EXPECT_EQ(heard.received, 1);
  EXPECT_TRUE(service->reminders().empty());
  now += seconds(60);
  world.run_for(1.1);
  EXPECT_EQ(heard.received, 1);
}

TEST_F(DesktopNotificationsTest, RemindersOutliveTheRunAndWithdrawnOnesNeverShow) {
  // This service is destroyed at the end of the statement, so whatever next_run knows must have
  // come from the file.
  make()->ScheduleLocalNotification(reminder(seconds(30)));
  ASSERT_TRUE(std::filesystem::exists(dir.file(pb::DesktopNotifications::kFileName)));

  auto next_run = make();
  ASSERT_EQ(next_run->reminders().size(), 1u);
  EXPECT_EQ(next_run->reminders()[0].notification.alertBody, "The yard misses you");
  next_run->CancelAllLocalNotifications();
  now += hours(1);
  world.run_for(1.1);
  EXPECT_TRUE(popups.empty());
  EXPECT_EQ(heard.received, 0);
  EXPECT_TRUE(make()->reminders().empty());  // gone from the file too
}

TEST_F(DesktopNotificationsTest, ARepeatingReminderMovesOnToItsNextTime) {
  auto service = make();
  service->ScheduleLocalNotification(reminder(hours(24), pb::RepeatInterval::Day));
  // Now is 73 hours after the start, so the showings due at 24, 48 and 72 hours have all passed.
  // They give one popup, and the next date is the first one still ahead, at 96 hours.
  now += hours(24 * 3 + 1);  // three days passed while nobody looked: one showing
  service->check_due();
  EXPECT_EQ(popups.size(), 1u);
  ASSERT_EQ(service->reminders().size(), 1u);
  EXPECT_EQ(service->reminders()[0].notification.fireDate, pb::WallClock::time_point(seconds(1'800'000'000)) + hours(24 * 4));
}

TEST_F(DesktopNotificationsTest, WithoutADaemonTheNoteStillShows) {
  auto service = make();
  service->set_popup([](const std::string&, const std::string&) { return false; });
  // A reminder due exactly now counts as due. The popup's false result must hold back neither the
  // toast nor the listener's call.
  service->ScheduleLocalNotification(reminder(seconds(0)));
  service->check_due();
  EXPECT_EQ(toasts_shown(), 1);
  EXPECT_EQ(heard.received, 1);
}

TEST_F(DesktopNotificationsTest, AMalformedFileIsReportedAndReadAsNoReminders) {
  test::write_file(dir.file(pb::DesktopNotifications::kFileName), "{ \"reminders\": [ {\"id\": 3 } ");
  // Has to exist before make(), or a message logged while the service is being made would be
  // missed.
  pb::LogCapture log;
  auto service = make();
  EXPECT_TRUE(service->reminders().empty());
  EXPECT_TRUE(log.contains("malformed"));
}

TEST(NextRepeatTest, CalendarIntervals) {
  using namespace std::chrono;
  // Nine in the morning on the given day, so the comparison also checks that the time of day is
  // kept.
  const auto at = [](year_month_day d) { return pb::WallClock::time_point(sys_days(d)) + hours(9); };
  struct Case {
    year_month_day from;
    pb::RepeatInterval interval;
    year_month_day to;
  };
  // A day that the target month lacks becomes that month's last day: 31 January goes to 28
  // February, and 29 February 2028 to 28 February 2029. A month on from December moves into the
  // next year.
  const Case cases[] = {
      {2027y / January / 31, pb::RepeatInterval::Month, 2027y / February / 28},
      {2027y / December / 15, pb::RepeatInterval::Month, 2028y / January / 15},
      {2028y / February / 29, pb::RepeatInterval::Year, 2029y / February / 28},
      {2027y / March / 1, pb::RepeatInterval::Week, 2027y / March / 8},
  };
  for (const auto& c : cases) EXPECT_EQ(pb::next_repeat(at(c.from), c.interval), at(c.to));
  // None gives back the same time, so a loop that steps a date until it lies ahead must rule None
  // out first or it would never end.
  EXPECT_EQ(pb::next_repeat(at(2027y / March / 1), pb::RepeatInterval::None), at(2027y / March / 1));
}

}  // namespace
