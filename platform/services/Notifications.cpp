#include "platform/services/Notifications.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/WorldService.h"
#include "platform/services/Files.h"
#include "platform/services/Toast.h"

namespace pb {
namespace {

class LoggingNotifications final : public NotificationService {
 public:
  void CancelAllLocalNotifications() override { log::info("Notifications (none on this run): cancel all"); }
  void ClearNotifications() override { log::info("Notifications (none on this run): clear"); }
  void RegisterNotificationTypes(int types) override {
    log::info("Notifications (none on this run): register types " + std::to_string(types));
  }
  std::string ScheduleLocalNotification(const LocalNotification& n) override {
    log::info("Notifications (none on this run): schedule \"" + n.alertBody + "\"");
    // An empty id tells the caller that nothing was scheduled.
    return {};
  }
};

NotificationService& logging_notifications() {
  thread_local LoggingNotifications logging;  // keeps its listeners: one a thread
  return logging;
}
const WorldService<NotificationService> g_service{&logging_notifications};

constexpr std::size_t kMaxFileBytes = 1 << 20;
constexpr float kCheckSeconds = 1.0f;

using Seconds = std::chrono::seconds;

// Whole seconds only: a fraction is cut off, so a reloaded reminder may fall due up to a second
// earlier than the one first scheduled.
std::int64_t to_unix(WallClock::time_point t) {
  return std::chrono::duration_cast<Seconds>(t.time_since_epoch()).count();
}
WallClock::time_point from_unix(std::int64_t s) { return WallClock::time_point(Seconds(s)); }

// Moves a date on by calendar months, holding the day to the last one of the month reached: 31
// January 2025 plus 1 gives 28 February 2025, and 29 February 2024 plus 12 gives 28 February 2025.
// Without the limit, the result could be a date that does not exist.
std::chrono::sys_days add_months(std::chrono::sys_days day, int months) {
  using namespace std::chrono;
  const year_month_day ymd{day};
  const year_month ym = year_month{ymd.year(), ymd.month()} + std::chrono::months{months};
  const auto last = year_month_day_last{ym.year(), month_day_last{ym.month()}}.day();
  return sys_days{year_month_day{ym.year(), ym.month(), std::min(ymd.day(), last)}};
}

// The keys must match those load() reads. A renamed optional key would not fail there but quietly
// give its default.
nlohmann::ordered_json to_json(const DesktopNotifications::Reminder& r) {
  const LocalNotification& n = r.notification;
  nlohmann::ordered_json j;
  j["id"] = r.id;
  j["fire_at"] = to_unix(n.fireDate);
  j["repeat"] = static_cast<int>(n.repeatInterval);
  j["title"] = n.android.contentTitle;
  j["body"] = n.alertBody;
  j["ticker"] = n.android.tickerText;
  j["sound"] = n.soundName;
  j["icon"] = n.android.largeIcon;
  j["has_action"] = n.ios.hasAction;
  j["alert_action"] = n.ios.alertAction;
  j["user_info"] = n.userInfo;
  return j;
}

}  // namespace

// The first time after `at` by the interval. None gives `at` back unchanged, so a caller that
// loops until the time lies ahead must rule None out first.
WallClock::time_point next_repeat(WallClock::time_point at, RepeatInterval interval) {
  using namespace std::chrono;
  switch (interval) {
    case RepeatInterval::Minute: return at + minutes(1);
    case RepeatInterval::Hour: return at + hours(1);
    case RepeatInterval::Day: return at + days(1);
    case RepeatInterval::Week: return at + weeks(1);
    case RepeatInterval::Month:
    case RepeatInterval::Year: {
      // Splits off the time of day, in UTC, so that only the date goes through the calendar and
      // the hour stays the same.
      const auto day = floor<days>(at);
      const auto time_of_day = at - day;
      return add_months(day, interval == RepeatInterval::Month ? 1 : 12) + time_of_day;
    }
    case RepeatInterval::None: break;
  }
  return at;
}

void NotificationService::Subscribe(NotificationListener* listener) {
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void NotificationService::Unsubscribe(NotificationListener* listener) {
  std::erase(listeners_, listener);
}

void NotificationService::emit(const std::function<void(NotificationListener&)>& event) {
  // A listener may subscribe or unsubscribe others, or itself, while it is being told. Walking a
  // copy keeps the loop valid, and looking each one up again skips those that left meanwhile,
  // which may already be destroyed. One that joins during the event first hears the next.
  const auto copy = listeners_;
  for (NotificationListener* l : copy)
    if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) event(*l);
}

DesktopNotifications::DesktopNotifications(World& world, std::string folder, Clock clock)
    : world_(world), folder_(std::move(folder)), clock_(std::move(clock)) {
  load();
  world_.add_system(this);
}

DesktopNotifications::~DesktopNotifications() {
  // The world and g_service were given plain pointers to this object, so both must let go of it
  // before it is gone.
  world_.remove_system(this);
  g_service.forget(world_, this);
}

std::string DesktopNotifications::path() const { return path_join(folder_, kFileName); }

void DesktopNotifications::load() {
  FileSystem& fs = files();
  // No file is the normal state before the first save, so it is not logged as an error.
  if (!fs.exists(path())) return;
  std::string error;
  const auto text = fs.read_all(path(), kMaxFileBytes, error);
  if (!text) {
    log::error("Notifications: cannot read " + path() + ": " + error + "; no reminders kept");
    return;
  }
  const auto malformed = [&](const std::string& why) {
    log::error("Notifications: " + path() + " is malformed (" + why + "); no reminders kept");
    // All or nothing: if the third entry is bad, the two already read are dropped too.
    reminders_.clear();
  };
  const std::optional<nlohmann::json> j = parse_json(*text, error);
  if (!j) {
    malformed(error);
    return;
  }
  try {
    for (const auto& e : j->at("reminders")) {
      Reminder r;
      // The id and fire_at are required, and at() throws without them. The other fields fall back
      // to a default when absent, but a value of the wrong type still throws and so makes the
      // whole file malformed.
      r.id = e.at("id").get<std::string>();
      LocalNotification& n = r.notification;
      n.fireDate = from_unix(e.at("fire_at").get<std::int64_t>());
      const int repeat = e.value("repeat", 0);
      // The range is checked before the cast, so a number outside 0 to 6 becomes a reminder that
      // does not repeat, not an interval next_repeat has no case for.
      n.repeatInterval = repeat >= 0 && repeat <= 6 ? static_cast<RepeatInterval>(repeat) : RepeatInterval::None;
      n.android.contentTitle = e.value("title", "");
      n.alertBody = e.value("body", "");
      n.android.tickerText = e.value("ticker", "");
      n.soundName = e.value("sound", "");
      n.android.largeIcon = e.value("icon", "");
      n.ios.hasAction = e.value("has_action", false);
      n.ios.alertAction = e.value("alert_action", "");
      n.userInfo = e.value("user_info", std::map<std::string, std::string>{});
      reminders_.push_back(std::move(r));
    }
  } catch (const nlohmann::json::exception& e) {
    malformed(e.what());
  }
  // Numbering goes on past the highest id loaded, so a new reminder never shares an id with a kept
  // one: after "reminder-12" the next is 13. The 9 is the length of the prefix.
  for (const auto& r : reminders_)
    if (r.id.rfind("reminder-", 0) == 0) next_id_ = std::max(next_id_, std::atoi(r.id.c_str() + 9) + 1);
}

void DesktopNotifications::save() {
  nlohmann::ordered_json j;
  j["reminders"] = nlohmann::ordered_json::array();
  for (const auto& r : reminders_) j["reminders"].push_back(to_json(r));
  std::string text;
  try {
    // dump throws on text that is not valid UTF-8. The text is built in full before the write, so
    // the file on disk then stays as it was.
    text = j.dump(2) + "\n";
  } catch (const nlohmann::json::exception& e) {
    log::error(std::string("Notifications: a reminder's text is not valid UTF-8 (") + e.what() + "); not saved");
    return;
  }
  if (std::string error; !files().write_atomic(path(), text, error))
    log::error("Notifications: cannot write " + path() + ": " + error);
}

void DesktopNotifications::CancelAllLocalNotifications() {
  // What fell due while the game was closed is shown before it goes: a launch withdraws the last
  // run's reminder before the first regular check would have found it.
  check_due();
  log::info("Notifications: withdrawing " + std::to_string(reminders_.size()) + " reminder(s)");
  reminders_.clear();
  save();
}

void DesktopNotifications::ClearNotifications() { log::info("Notifications: clearing the notes on display"); }

void DesktopNotifications::RegisterNotificationTypes(int types) {
  registered_types_ = types;
  log::info("Notifications: registered types " + std::to_string(types));
}

std::string DesktopNotifications::ScheduleLocalNotification(const LocalNotification& notification) {
  Reminder r{"reminder-" + std::to_string(next_id_++), notification};
  // Negative for a time already past; such a reminder is still kept, and the next check shows it.
  const auto in = std::chrono::duration_cast<Seconds>(notification.fireDate - clock_()).count();
  log::info("Notifications: " + r.id + " scheduled in " + std::to_string(in) + " s");
  reminders_.push_back(std::move(r));
  save();
  return reminders_.back().id;
}

void DesktopNotifications::frame_update(float) {
  // Unscaled time, so slowing or pausing the game's clock does not hold reminders back.
  since_check_ += world_.time().unscaled_delta_time();
  if (since_check_ < kCheckSeconds) return;
  since_check_ = 0.0f;
  check_due();
}

void DesktopNotifications::check_due() {
  const auto now = clock_();
  std::vector<LocalNotification> due;
  bool changed = false;
  for (auto it = reminders_.begin(); it != reminders_.end();) {
    LocalNotification& n = it->notification;
    if (n.fireDate > now) {
      ++it;
      continue;
    }
    // Copied before the entry is erased or its date moved, since showing happens after the loop.
    due.push_back(n);
    changed = true;
    if (n.repeatInterval == RepeatInterval::None) {
      it = reminders_.erase(it);
      continue;
    }
    // One showing for a repeating reminder however many of its times passed while closed.
    while (n.fireDate <= now) n.fireDate = next_repeat(n.fireDate, n.repeatInterval);
    ++it;
  }
  // Saved before anything is shown, so a run that ends during the showing does not repeat these at
  // the next launch. It also lets a listener schedule or cancel from its callback: the walk over
  // reminders_ is over, and a nested check no longer finds these due.
  if (changed) save();
  for (const auto& n : due) {
    const std::string& title = n.android.contentTitle;
    // The popup is optional and may decline by returning false. The in-game note below appears
    // either way; this only decides what the log says.
    const bool popped = popup_ && popup_(title, n.alertBody);
    log::info("Notifications: reminder due: " + title + ": " + n.alertBody +
              (popped ? " (desktop notification)" : " (in-game note)"));
    toast::show(world_, title.empty() ? n.alertBody : title + ": " + n.alertBody, 6.0f);
    emit([](NotificationListener& l) { l.DidReceiveLocalNotification(); });
  }
}

NotificationService& notifications() { return g_service.get(); }
void set_notifications(NotificationService* service) { g_service.set_for_thread(service); }
void set_notifications(World& world, NotificationService* service) { g_service.set(world, service); }

}  // namespace pb
