#pragma once
// Local notifications: reminders the application schedules for later, and the events the
// platform sends about notifications. `notifications()` is never absent: until a desktop service
// is installed, a stand-in logs each request and schedules nothing.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/World.h"

namespace pb {

/// How a notification repeats.
enum class RepeatInterval : std::int32_t { None = 0, Minute = 1, Hour = 2, Day = 3, Week = 4, Month = 5, Year = 6 };

/// Kinds of notification the application registers for; combine with |.
namespace notification_type {
inline constexpr int Badge = 1;
inline constexpr int Sound = 2;
inline constexpr int Alert = 4;
}  // namespace notification_type

using WallClock = std::chrono::system_clock;

/// The record handed to the platform's scheduler.
struct LocalNotification {
  std::string alertBody;
  WallClock::time_point fireDate;
  RepeatInterval repeatInterval = RepeatInterval::None;
  std::string soundName;
  std::map<std::string, std::string> userInfo;
  struct IOS {
    bool hasAction = false;
    std::string alertAction;
  } ios;
  struct Android {
    std::string contentTitle;
    std::string tickerText;
    std::string largeIcon;
  } android;
};

/// The next time a notification fired at `at` repeats, or `at` itself for None. Months and years
/// keep the day of the month where it exists and take the month's last day where it does not.
WallClock::time_point next_repeat(WallClock::time_point at, RepeatInterval interval);

/// Receives the platform's notification events.
class NotificationListener {
 public:
  virtual ~NotificationListener() = default;
  virtual void DidLaunchWithLocalNotification() {}
  virtual void DidLaunchWithRemoteNotification() {}
  virtual void DidReceiveLocalNotification() {}
  virtual void DidReceiveRemoteNotification() {}
  virtual void DidFinishRegisterForRemoteNotification(const std::string& /*device_token*/,
                                                      const std::string& /*error*/) {}
};

class NotificationService {
 public:
  virtual ~NotificationService() = default;
  /// Withdraws every scheduled local notification (a service that shows them may first show those
  /// already due).
  virtual void CancelAllLocalNotifications() = 0;
  /// Takes down the notifications on display.
  virtual void ClearNotifications() = 0;
  /// Registers the kinds of notification shown (notification_type flags).
  virtual void RegisterNotificationTypes(int types) = 0;
  /// Schedules `notification`; returns its identifier.
  virtual std::string ScheduleLocalNotification(const LocalNotification& notification) = 0;

  /// Listeners are not owned; unsubscribe before one dies. Subscribing twice counts once.
  void Subscribe(NotificationListener* listener);
  void Unsubscribe(NotificationListener* listener);
  std::size_t listener_count() const { return listeners_.size(); }

 protected:
  /// Calls `event` on every listener (a copy of the list, so listeners may unsubscribe).
  void emit(const std::function<void(NotificationListener&)>& event);

 private:
  std::vector<NotificationListener*> listeners_;
};

/// The desktop service, stepped by its world. Implements:
///   [x] reminders kept in "notifications.json" in the data folder, written atomically at every
///       change, so they outlive the run; a malformed file is logged and read as no reminders
///   [x] a reminder that falls due while the game runs is shown as an in-game note and, when a
///       desktop notification daemon answers, as a desktop notification (`popup`); then the
///       listeners hear DidReceiveLocalNotification and a repeating reminder moves on to its
///       next time, a single one is removed
///   [x] withdrawing removes every reminder from memory and from the file, after showing those
///       that are due (so one that fell due while the game was closed is seen at the next launch
///       even though the launch withdraws it)
///   [x] reminders that fell due while the game was closed are shown at the first check
///   [ ] remote notifications (the desktop has none); badges and sounds are not played
class DesktopNotifications final : public NotificationService, public System {
 public:
  static constexpr const char* kFileName = "notifications.json";
  /// Shows a desktop notification; true when a daemon took it.
  using Popup = std::function<bool(const std::string& title, const std::string& body)>;
  using Clock = std::function<WallClock::time_point()>;

  /// Reads the reminders kept in `folder` and joins `world` until destroyed.
  DesktopNotifications(World& world, std::string folder, Clock clock = &WallClock::now);
  ~DesktopNotifications() override;
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  void CancelAllLocalNotifications() override;
  void ClearNotifications() override;
  void RegisterNotificationTypes(int types) override;
  std::string ScheduleLocalNotification(const LocalNotification& notification) override;

  /// The desktop notification hook; empty for in-game notes only.
  void set_popup(Popup popup) { popup_ = std::move(popup); }
  /// Shows every reminder that is due now. The world calls this about once a second.
  void check_due();
  void frame_update(float dt) override;

  struct Reminder {
    std::string id;
    LocalNotification notification;
  };
  const std::vector<Reminder>& reminders() const { return reminders_; }
  int registered_types() const { return registered_types_; }

 private:
  void load();
  void save();
  std::string path() const;

  World& world_;
  std::string folder_;
  Clock clock_;
  Popup popup_;
  std::vector<Reminder> reminders_;
  int next_id_ = 1;
  int registered_types_ = 0;
  float since_check_ = 0.0f;
};

/// Test fake: keeps the requests; `fire_*` send the platform's events to the listeners.
class RecordingNotifications final : public NotificationService {
 public:
  void CancelAllLocalNotifications() override { calls.push_back("CancelAllLocalNotifications"); scheduled.clear(); }
  void ClearNotifications() override { calls.push_back("ClearNotifications"); }
  void RegisterNotificationTypes(int types) override {
    calls.push_back("RegisterNotificationTypes(" + std::to_string(types) + ")");
  }
  std::string ScheduleLocalNotification(const LocalNotification& n) override {
    calls.push_back("ScheduleLocalNotification");
    scheduled.push_back(n);
    return "test-" + std::to_string(scheduled.size());
  }
  void fire_launch_local() { emit([](NotificationListener& l) { l.DidLaunchWithLocalNotification(); }); }
  void fire_launch_remote() { emit([](NotificationListener& l) { l.DidLaunchWithRemoteNotification(); }); }
  void fire_receive_local() { emit([](NotificationListener& l) { l.DidReceiveLocalNotification(); }); }
  void fire_receive_remote() { emit([](NotificationListener& l) { l.DidReceiveRemoteNotification(); }); }
  void fire_register_remote(const std::string& token, const std::string& error) {
    emit([&](NotificationListener& l) { l.DidFinishRegisterForRemoteNotification(token, error); });
  }
  std::vector<std::string> calls;
  std::vector<LocalNotification> scheduled;
};

/// The current world's notifications, else the calling thread's, else the logging stand-in.
NotificationService& notifications();
/// Installs `service` (not owned) for the calling thread; nullptr puts the logging stand-in back.
void set_notifications(NotificationService* service);
/// Installs `service` (not owned) on `world` alone; nullptr lets it see its thread's again.
void set_notifications(World& world, NotificationService* service);

}  // namespace pb
