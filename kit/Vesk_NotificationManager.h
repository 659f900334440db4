#pragma once
// Schedules one local reminder each launch: in its first frame it withdraws every reminder the
// application scheduled before, registers for badges, sounds and alerts, and schedules a reminder
// `Time` seconds ahead that repeats by `Interval`. It keeps its object across scene loads, exists
// once per run (a later copy destroys itself), and logs the platform's notification events.
//
// Set on the scene object: Time, Interval, Title, Message.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/WorldLocal.h"
#include "platform/core/Handle.h"
#include "platform/services/Notifications.h"

class Vesk_NotificationManager : public pb::Behaviour, public pb::NotificationListener {
 public:
  static constexpr const char* kSoundName = "Notification.mp3";
  static constexpr const char* kLargeIcon = "Icon.png";

  int Time = 0;                                          // seconds from launch to the reminder
  pb::RepeatInterval Interval = pb::RepeatInterval::None;
  std::string Title;
  std::vector<std::string> Message = std::vector<std::string>(3);  // one is picked at random

  /// The manager of this run; empty before the first is made.
  static pb::WorldLocal<pb::Handle<Vesk_NotificationManager>> Instance;  // one per world

  void awake() override;
  void on_enable() override;
  void on_disable() override;
  void start() override;

  void CancelAllLocalNotifications();
  void InitNotificationManager();
  void ScheduleNotification();
  pb::LocalNotification CreateNotification(std::int64_t _fireAfterSec, pb::RepeatInterval _repeatInterval);
  std::string ScheduleLocalNotification(const pb::LocalNotification& _notification);

  // The platform's events; each writes one log line.
  void DidLaunchWithLocalNotification() override;
  void DidLaunchWithRemoteNotification() override;
  void DidReceiveLocalNotification() override;
  void DidReceiveRemoteNotification() override;
  void DidFinishRegisterForRemoteNotification(const std::string& device_token, const std::string& error) override;

 private:
  std::string pick_message();
  bool duplicate_ = false;
  bool subscribed_ = false;
};
