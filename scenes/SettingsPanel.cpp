/*
 * Builds the settings panel and keeps its labels in step with the settings store. Clicks on the
 * volume, mouse, view and touch rows call a setter on the store and never write a label. The store
 * reports to SettingsPanelView, whose show rewrites every value, so the labels follow changes made
 * elsewhere too. Key rows instead ask the store to capture the next key press and report the
 * outcome on the message line. The view listens only while it is enabled.
 */
#include "scenes/SettingsPanel.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "combat/BotDifficulty.h"
#include "match/GameManager.h"
#include "platform/core/World.h"
#include "platform/input/SettingsStore.h"
#include "scenes/Confirm.h"
#include "scenes/MenuHelpers.h"
#include "scenes/UiStyle.h"

namespace scenes {
namespace {

using namespace scenes::ui;

// Repeated steps of 0.1 can leave a value such as 0.29999998; rounding shows 30%, where a plain
// cast would show 29%.
std::string percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100.0f))) + "%"; }
// Two places are enough to tell the sensitivity's steps apart: 1.00, 1.25, then 1.56 for 1.5625.
std::string decimal(float v) {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
  return text;
}
const char* on_off(bool on) { return on ? "ON" : "OFF"; }
constexpr const char* kSettingsHint = "Changes apply at once and are saved.";

// Shows the store's settings on the panel while it is up, and says why a change was refused.
class SettingsPanelView : public pb::Behaviour {
 public:
  pb::Text* master = nullptr;  // the labels live in this panel's own tree
  pb::Text* music = nullptr;
  pb::Text* effects = nullptr;
  pb::Text* sensitivity = nullptr;
  pb::Text* invert = nullptr;
  pb::Text* fov = nullptr;
  pb::Text* full_screen = nullptr;
  pb::Text* house_ads = nullptr;
  pb::Text* kill_cam = nullptr;
  pb::Text* difficulty = nullptr;
  pb::Text* touch_side = nullptr;
  pb::Text* touch_lift = nullptr;
  pb::Text* message = nullptr;
  // Indexed by BoundAction, in the same order as the store's key_bindings; show relies on the two
  // matching.
  std::array<pb::Text*, pb::kBoundActionCount> keys{};

  void on_enable() override {
    subscribed_ = &pb::settings_store();
    id_ = subscribed_->subscribe([this](const pb::InputSettings& s) { show(s); });
  }
  // The listener holds a bare `this`, so it has to go before the view does. A pending key capture
  // is dropped as well, or a key pressed after closing the panel would still be bound.
  void on_disable() override {
    if (subscribed_) subscribed_->unsubscribe(id_);
    subscribed_ = nullptr;
    if (pb::settings_store().capturing_key()) pb::settings_store().capture_next_key({});
  }

  // What is said here lasts until the next text or the next report from the store, which puts the
  // hint back.
  void say(const std::string& text) {
    if (message) message->text = text;
  }

  void rebind(pb::BoundAction action) {
    say(std::string("Press a key for ") + pb::bound_action_name(action) + " (Esc keeps the old one)");
    listen(action);
  }

 private:
  // Takes the next key for `action`. A key already bound elsewhere is refused and the row goes on
  // listening, until a free key is taken or Esc keeps the old one.
  void listen(pb::BoundAction action) {
    // The callback is held by the store and may outlive the panel, so it carries a handle and
    // looks the view up again when the key arrives.
    pb::Handle<SettingsPanelView> self(this);
    pb::settings_store().capture_next_key([self, action](const std::string& key) {
      SettingsPanelView* view = self.get();
      const std::string name = pb::bound_action_name(action);
      // An empty key is the store's sign that the old binding stays.
      if (key.empty()) {
        if (view) view->say(name + " keeps its key.");
        return;
      }
      std::string why;
      // The result is said after the change: show resets the message line, so words said before it
      // could be wiped by the store's report.
      if (pb::settings_store().rebind(action, key, why)) {
        if (view) view->say(name + " is now " + key + ".");
      } else if (view) {
        view->say(why + "; choose another key.");
        // Each capture takes one key, so a refusal has to ask for another. The reason stays on
        // screen while the row waits.
        view->listen(action);
      }
    });
  }

 private:
  // The one place that writes values into the rows. Labels not wired yet are null and are skipped.
  void show(const pb::InputSettings& s) {
    auto set = [](pb::Text* t, const std::string& v) {
      if (t) t->text = v;
    };
    set(master, percent(s.master_volume));
    set(music, percent(s.music_volume));
    set(effects, percent(s.effects_volume));
    set(sensitivity, decimal(s.mouse_sensitivity));
    set(invert, on_off(s.invert_y));
    set(fov, std::to_string(static_cast<int>(std::lround(s.field_of_view))) + " deg");
    set(full_screen, on_off(s.full_screen));
    set(house_ads, on_off(s.house_ads));
    set(kill_cam, on_off(s.kill_cam));
    set(difficulty, s.bot_difficulty);
    set(touch_side, s.touch_swap_sides ? "RIGHT" : "LEFT");
    set(touch_lift, std::to_string(static_cast<int>(std::lround(s.touch_lift_mm))) + " mm");
    for (std::size_t a = 0; a < keys.size(); ++a) set(keys[a], s.key_bindings[a]);
    // A change ends whatever the panel last said.
    set(message, kSettingsHint);
  }

  // Means something only while subscribed_ is set, as the id belongs to that store.
  pb::SettingsStore::ListenerId id_ = 0;
  pb::SettingsStore* subscribed_ = nullptr;  // the store heard from, left even from another world
};

// One row of the panel: a caption, the value and, for numbers, a "-" and a "+" button; for
// switches the value is the button.
pb::Text* SettingRow(pb::World& w, pb::Transform* card, float x, float y, const std::string& caption,
                     const std::string& op, std::function<void()> down, std::function<void()> up) {
  // `x` is the column's centre. For the left column, -290, the caption spans -560 to -320, which
  // starts it on the card's 30-pixel margin (the card's edge is at -590).
  Label(w, op + "Caption", card, At({x - 150.0f, y}, {240.0f, 34.0f}), 24.0f, caption, kText, pb::TextAlign::Left);
  // An empty `up` chooses the switch form, and `down` then serves as the toggle.
  if (!up) {
    pb::Button* toggle = ActionButton(w, op, card, At({x + 150.0f, y}, {150.0f, 36.0f}), "", ButtonStyle::Secondary, 22.0f);
    toggle->add_on_click(std::move(down));
    // The button's own caption is returned as the value label, so show writes ON or OFF straight
    // onto the button's face.
    return toggle->object().get_in_children<pb::Text>();
  }
  pb::Button* minus = ActionButton(w, op + "Down", card, At({x + 70.0f, y}, {48.0f, 36.0f}), "-", ButtonStyle::Quiet, 28.0f);
  minus->add_on_click(std::move(down));
  pb::Text* value = Label(w, op + "Value", card, At({x + 150.0f, y}, {100.0f, 34.0f}), 24.0f, "", kGold);
  pb::Button* plus = ActionButton(w, op + "Up", card, At({x + 230.0f, y}, {48.0f, 36.0f}), "+", ButtonStyle::Quiet, 28.0f);
  plus->add_on_click(std::move(up));
  return value;
}

}  // namespace

pb::Object* BuildSettingsPanel(pb::World& w, pb::Transform* parent) {
  pb::Image* dim = Box(w, "SettingsScreen", parent, {}, {0.0f, 0.0f, 0.0f, 0.72f});
  dim->object().get<pb::UiRect>()->stretch_to_parent();
  // The view sits on the object that is shown and hidden, so opening and closing the panel starts
  // and stops its listening.
  auto* view = dim->object().add<SettingsPanelView>();
  pb::Object* card = Card(w, "SettingsCard", &dim->transform(), At({0.0f, 0.0f}, {1180.0f, 660.0f}));
  pb::Transform* t = &card->transform();
  Label(w, "Title", t, At({0.0f, 285.0f}, {1000.0f, 60.0f}), 46.0f, "<b>SETTINGS</b>");
  // Two columns inside the card's 30-pixel margins; the left one has room for twelve rows.
  const float lx = -290.0f, rx = 290.0f;
  // The last of the rows lands at 222 - 11 * 40 = -218 and reaches down to -236; the message line
  // begins at -247. One more row would run into it.
  float y = 222.0f;
  const float step = 40.0f;  // twelve rows above the message line
  // Read afresh on each click, so steps add up from the present value and not from the one at
  // build time.
  auto cur = [] { return pb::settings_store().current(); };
  view->master = SettingRow(w, t, lx, y, "Master volume", "MasterVolume",
                            [cur] { pb::settings_store().set_master_volume(cur().master_volume - 0.1f); },
                            [cur] { pb::settings_store().set_master_volume(cur().master_volume + 0.1f); });
  // `y` moves down before the row is placed. Every row after the first does this, so rows can be
  // reordered freely as long as the first keeps the plain `y`.
  view->music = SettingRow(w, t, lx, y -= step, "Music", "MusicVolume",
                           [cur] { pb::settings_store().set_music_volume(cur().music_volume - 0.1f); },
                           [cur] { pb::settings_store().set_music_volume(cur().music_volume + 0.1f); });
  view->effects = SettingRow(w, t, lx, y -= step, "Effects", "EffectsVolume",
                             [cur] { pb::settings_store().set_effects_volume(cur().effects_volume - 0.1f); },
                             [cur] { pb::settings_store().set_effects_volume(cur().effects_volume + 0.1f); });
  // Steps by a factor, so a step feels alike at low and high values and one down undoes one up:
  // 2.00 to 1.60 and back.
  view->sensitivity = SettingRow(w, t, lx, y -= step, "Mouse sensitivity", "Sensitivity",
                                 [cur] { pb::settings_store().set_mouse_sensitivity(cur().mouse_sensitivity / 1.25f); },
                                 [cur] { pb::settings_store().set_mouse_sensitivity(cur().mouse_sensitivity * 1.25f); });
  view->invert = SettingRow(w, t, lx, y -= step, "Invert mouse Y", "InvertY",
                            [cur] { pb::settings_store().set_invert_y(!cur().invert_y); }, {});
  view->fov = SettingRow(w, t, lx, y -= step, "Field of view", "FieldOfView",
                         [cur] { pb::settings_store().set_field_of_view(cur().field_of_view - 5.0f); },
                         [cur] { pb::settings_store().set_field_of_view(cur().field_of_view + 5.0f); });
  view->full_screen = SettingRow(w, t, lx, y -= step, "Full screen", "FullScreen",
                                 [cur] { pb::settings_store().set_full_screen(!cur().full_screen); }, {});
  view->house_ads = SettingRow(w, t, lx, y -= step, "House adverts", "HouseAds",
                               [cur] { pb::settings_store().set_house_ads(!cur().house_ads); }, {});
  view->kill_cam = SettingRow(w, t, lx, y -= step, "Kill cam", "KillCam",
                              [cur] { pb::settings_store().set_kill_cam(!cur().kill_cam); }, {});
  view->difficulty = SettingRow(w, t, lx, y -= step, "Bots", "Difficulty", [] {
    // The next level, round from the hardest to the easiest; the next match plays it.
    const auto levels = BotDifficulties();
    // Stays 0 if the current name matches no level, so the click then picks the first. With three
    // levels, the last one gives (2 + 1) % 3 = 0.
    std::size_t next = 0;
    for (std::size_t i = 0; i < levels.size(); ++i)
      if (levels[i].name == GameManager::Instance().BotDifficulty) next = (i + 1) % levels.size();
    const std::string name(levels[next].name);
    // Both writes are needed: the next click starts from the GameManager's name, while the row's
    // label shows the store's.
    GameManager::Instance().BotDifficulty = name;
    pb::settings_store().set_bot_difficulty(name);
  }, {});
  // Where the on-screen touch controls sit: the stick's side, and how far they are raised.
  view->touch_side = SettingRow(w, t, lx, y -= step, "Touch stick side", "TouchSide",
                                [cur] { pb::settings_store().set_touch_swap_sides(!cur().touch_swap_sides); }, {});
  view->touch_lift = SettingRow(w, t, lx, y -= step, "Touch controls raised", "TouchLift",
                                [cur] { pb::settings_store().set_touch_lift_mm(cur().touch_lift_mm - 5.0f); },
                                [cur] { pb::settings_store().set_touch_lift_mm(cur().touch_lift_mm + 5.0f); });

  Label(w, "KeysTitle", t, At({rx, 232.0f}, {440.0f, 34.0f}), 26.0f, "<b>KEYS</b>  (click, then press a key)", kMuted);
  float ky = 185.0f;
  for (std::size_t a = 0; a < pb::kBoundActionCount; ++a, ky -= 48.0f) {
    const auto action = static_cast<pb::BoundAction>(a);
    const std::string name = pb::bound_action_name(action);
    Label(w, name + "Caption", t, At({rx - 120.0f, ky}, {200.0f, 30.0f}), 22.0f, name, kText, pb::TextAlign::Left);
    pb::Button* b = ActionButton(w, "Rebind(" + name + ")", t, At({rx + 110.0f, ky}, {220.0f, 40.0f}), "",
                                 ButtonStyle::Quiet, 20.0f);
    // `action` is copied for the click; the view comes through a handle, so the click does nothing
    // once the view is gone.
    On(b, view, [action](SettingsPanelView& v) { v.rebind(action); });
    view->keys[a] = b->object().get_in_children<pb::Text>();
  }
  // After the loop `ky` is already one row below the last key, so the button follows the list's
  // length. Six keys would leave it at -103 and the button at -111.
  pb::Button* restore = ActionButton(w, "RestoreDefaults", t, At({rx, ky - 8.0f}, {300.0f, 46.0f}), "RESTORE DEFAULTS",
                                     ButtonStyle::Secondary, 20.0f);
  On(restore, view, [](SettingsPanelView& v) {
    // The reference from On holds only for this click, and the answer to the question may come
    // later, so the panel is held by a new handle.
    pb::Handle<SettingsPanelView> panel(&v);
    AskToRestoreKeys([panel] {
      // The bindings are restored even if the panel has gone by then; only the message needs it.
      pb::settings_store().restore_default_bindings();
      if (SettingsPanelView* still = panel.get()) still->say("Every key is back to its default.");
    });
  });
  view->message = Label(w, "SettingsMessage", t, At({0.0f, -262.0f}, {1100.0f, 30.0f}), 22.0f, "", kGold);
  pb::Button* close = ActionButton(w, "CloseSettingsScreen", t, At({0.0f, -303.0f}, {240.0f, 50.0f}), "DONE",
                                   ButtonStyle::Primary, 24.0f);
  close->cancel = true;
  // Hidden last, once every label is wired, so the first showing finds all of them in place.
  dim->object().set_active(false);
  return &dim->object();
}

}  // namespace scenes
