/*
 * Elects one manager per world in awake, then listens for platform events while enabled and renews
 * the reminder in start. A rejected copy is marked by duplicate_, which makes its later callbacks
 * do nothing. Startup and ScheduleNotification share one path: CreateNotification builds the
 * reminder from the scene's settings and ScheduleLocalNotification passes it to the service.
 */
#include "kit/Vesk_NotificationManager.h"

#include "kit/KitScreen.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"

pb::WorldLocal<pb::Handle<Vesk_NotificationManager>> Vesk_NotificationManager::Instance;

void Vesk_NotificationManager::awake() {
  pb::Handle<Vesk_NotificationManager>& own = Instance.in(world());
  if (own) {
    // The flag covers callbacks that still reach this copy after destroy is requested. Without it,
    // the copy's start would cancel the first manager's reminder and schedule its own.
    duplicate_ = true;
    world().destroy(&object());
    return;
  }
  own = this;
  world().keep_across_loads(&object());
}

// subscribed_ pairs each Subscribe with one Unsubscribe, however often the component is switched
// on and off.
void Vesk_NotificationManager::on_enable() {
  if (duplicate_ || subscribed_) return;
  pb::notifications().Subscribe(this);
  subscribed_ = true;
}

void Vesk_NotificationManager::on_disable() {
  if (!subscribed_) return;
  // The service was given this raw pointer, so it has to be withdrawn before the object goes away.
  pb::notifications().Unsubscribe(this);
  subscribed_ = false;
}

void Vesk_NotificationManager::start() {
  if (duplicate_) return;
  // Cancelling must come first; the other way round it would withdraw the reminder just scheduled.
  CancelAllLocalNotifications();
  InitNotificationManager();
}

void Vesk_NotificationManager::CancelAllLocalNotifications() {
  pb::notifications().CancelAllLocalNotifications();
  pb::notifications().ClearNotifications();
}

void Vesk_NotificationManager::InitNotificationManager() {
  using namespace pb::notification_type;
  pb::notifications().RegisterNotificationTypes(Badge | Sound | Alert);
  ScheduleLocalNotification(CreateNotification(Time, Interval));
}

// Adds a reminder without cancelling earlier ones, and draws its texts afresh.
void Vesk_NotificationManager::ScheduleNotification() { ScheduleLocalNotification(CreateNotification(Time, Interval)); }

std::string Vesk_NotificationManager::pick_message() {
  if (Message.empty()) {
    kit::ReportField(*this, "Vesk_NotificationManager", "Message", "is empty; the reminder has no text");
    return {};
  }
  // The number drawn is used directly as an index, so range must exclude its upper bound: three
  // messages need 0 to 2. An empty list has no valid index, hence the early return.
  return Message[static_cast<std::size_t>(random().range(0, static_cast<int>(Message.size())))];
}

pb::LocalNotification Vesk_NotificationManager::CreateNotification(std::int64_t _fireAfterSec,
                                                                   pb::RepeatInterval _repeatInterval) {
  pb::LocalNotification n;
  n.userInfo = {{"data", "custom data"}};
  n.ios.hasAction = true;
  n.ios.alertAction = "alert action";
  n.android.contentTitle = Title;
  // Drawn separately from alertBody below, so the ticker and the body may show different messages.
  n.android.tickerText = pick_message();
  n.android.largeIcon = kLargeIcon;
  n.alertBody = pick_message();
  // An absolute time counted from this call, not from launch: 3600 means one hour after the
  // notification is built.
  n.fireDate = pb::WallClock::now() + std::chrono::seconds(_fireAfterSec);
  n.repeatInterval = _repeatInterval;
  n.soundName = kSoundName;
  return n;
}

std::string Vesk_NotificationManager::ScheduleLocalNotification(const pb::LocalNotification& _notification) {
  return pb::notifications().ScheduleLocalNotification(_notification);
}

void Vesk_NotificationManager::DidLaunchWithLocalNotification() {
  pb::log::info("Application did launch with local notification.");
}
void Vesk_NotificationManager::DidLaunchWithRemoteNotification() {
  pb::log::info("Application did launch with remote notification.");
}
void Vesk_NotificationManager::DidReceiveLocalNotification() { pb::log::info("Application received local notification."); }
void Vesk_NotificationManager::DidReceiveRemoteNotification() {
  pb::log::info("Application received remote notification.");
}
// The token parameter is unnamed and stays out of the log; an empty error text prints as "Error =
// .".
void Vesk_NotificationManager::DidFinishRegisterForRemoteNotification(const std::string&, const std::string& error) {
  pb::log::info("Request to register for remote notification finished. Error = " + error + ".");
}
