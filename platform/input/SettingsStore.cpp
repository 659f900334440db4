/*
 * Holds the live settings and passes every accepted change down one path: a setter asks refused(),
 * writes its field, then changed() clamps the values, tells the listeners and saves the file.
 * Loading tells the listeners too but writes nothing back through changed(). The free functions at
 * the end choose which store the calling code sees: its world's, its thread's or the
 * application's.
 */
#include "platform/input/SettingsStore.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/WorldService.h"
#include "platform/services/Files.h"

namespace pb {
namespace {

float clamped(float v, float low, float high) { return v >= low ? std::min(v, high) : low; }  // NaN: low

// Volumes are whole percents, as the panel shows them: its steps of a tenth then store 0.7, not the
// 0.70000005 that adding floats gives.
float volume(float v) { return std::round(clamped(v, 0.0f, 1.0f) * 100.0f) / 100.0f; }

// Setters store the raw value and rely on this to bring it into range: a field of view of 150
// becomes 120, a volume of 0.704 becomes 0.7.
void clamp_all(InputSettings& s) {
  s.master_volume = volume(s.master_volume);
  s.music_volume = volume(s.music_volume);
  s.effects_volume = volume(s.effects_volume);
  s.mouse_sensitivity = clamped(s.mouse_sensitivity, InputSettings::kMinSensitivity, InputSettings::kMaxSensitivity);
  s.field_of_view = clamped(s.field_of_view, InputSettings::kMinFieldOfView, InputSettings::kMaxFieldOfView);
  s.touch_lift_mm = clamped(s.touch_lift_mm, 0.0f, InputSettings::kMaxTouchLiftMm);
}

}  // namespace

// The view holds its own copy, so later changes to the source do not reach it. The flag is set
// last because it blocks load and the setters from then on.
SettingsStore SettingsStore::read_only_view(const InputSettings& settings) {
  SettingsStore view;
  view.settings_ = settings;
  view.read_only_ = true;
  return view;
}

// Every mutator calls this before touching settings_. The warning is logged once per store, so a
// control that keeps trying does not flood the log.
bool SettingsStore::refused() {
  if (!read_only_) return false;
  if (!refusal_logged_) log::warning("A settings change was refused: this world may only read the settings.");
  refusal_logged_ = true;
  return true;
}

void SettingsStore::load(const std::string& folder) {
  if (refused()) return;
  // Remembering the folder is what turns saving on: until then changed() keeps changes in memory
  // only.
  folder_ = folder;
  settings_ = load_input_settings(folder);
  for (auto& [id, l] : listeners_) l(settings_);
}

void SettingsStore::changed() {
  // Clamping comes first so that listeners and the file get the same corrected values.
  clamp_all(settings_);
  // A listener may subscribe or unsubscribe while being called, which would invalidate iteration
  // over listeners_ itself. One removed during this pass can therefore still be called once more.
  const auto copy = listeners_;
  for (auto& [id, l] : copy) l(settings_);
  if (folder_.empty()) return;
  if (std::string error; !save_input_settings(folder_, settings_, error))
    log::error("Could not save the settings to " + path_join(folder_, kInputSettingsFile) + ": " + error);
}

void SettingsStore::set_master_volume(float v) {
  if (refused()) return;
  settings_.master_volume = v;
  changed();
}
void SettingsStore::set_music_volume(float v) {
  if (refused()) return;
  settings_.music_volume = v;
  changed();
}
void SettingsStore::set_effects_volume(float v) {
  if (refused()) return;
  settings_.effects_volume = v;
  changed();
}
void SettingsStore::set_mouse_sensitivity(float v) {
  if (refused()) return;
  settings_.mouse_sensitivity = v;
  changed();
}
void SettingsStore::set_invert_y(bool on) {
  if (refused()) return;
  settings_.invert_y = on;
  changed();
}
void SettingsStore::set_field_of_view(float v) {
  if (refused()) return;
  settings_.field_of_view = v;
  changed();
}
void SettingsStore::set_full_screen(bool on) {
  if (refused()) return;
  settings_.full_screen = on;
  changed();
}
void SettingsStore::set_kill_cam(bool on) {
  if (refused()) return;
  settings_.kill_cam = on;
  changed();
}
void SettingsStore::set_house_ads(bool on) {
  if (refused()) return;
  settings_.house_ads = on;
  changed();
}
void SettingsStore::set_controls_card_seen(bool seen) {
  if (refused()) return;
  settings_.controls_card_seen = seen;
  changed();
}

void SettingsStore::set_bot_difficulty(const std::string& name) {
  if (refused()) return;
  settings_.bot_difficulty = name;
  changed();
}

void SettingsStore::set_touch_swap_sides(bool on) {
  if (refused()) return;
  settings_.touch_swap_sides = on;
  changed();
}
void SettingsStore::set_touch_lift_mm(float mm) {
  if (refused()) return;
  settings_.touch_lift_mm = mm;
  changed();
}

bool SettingsStore::rebind(BoundAction action, const std::string& key, std::string& message) {
  if (refused()) {
    message = "Settings cannot be changed here.";
    return false;
  }
  // The pb:: is needed because the member of the same name hides the free function. On refusal the
  // bindings stay as they were and nothing is saved.
  if (!pb::rebind(settings_, action, key, message)) return false;
  changed();
  return true;
}

void SettingsStore::restore_default_bindings() {
  if (refused()) return;
  settings_.key_bindings = default_key_bindings();
  changed();
}

void SettingsStore::set(const InputSettings& settings) {
  if (refused()) return;
  settings_ = settings;
  changed();
}

bool SettingsStore::offer_key(const std::string& key) {
  if (!capture_) return false;
  // The capture is taken out before it runs, so it serves one key only and the callback may start
  // a new capture without having it wiped here. The explicit reset matters because a moved-from
  // object need not be empty.
  auto f = std::move(capture_);
  capture_ = {};
  f(key);
  return true;
}

SettingsStore::ListenerId SettingsStore::subscribe(Listener listener) {
  const ListenerId id = next_id_++;
  // The new listener gets the current settings at once, before it is registered, so it needs no
  // separate first read.
  listener(settings_);
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void SettingsStore::unsubscribe(ListenerId id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

SettingsStore& application_settings_store() {
  // Built on first use and shared by all threads that reach this fallback.
  static SettingsStore store;
  return store;
}

namespace {
const WorldService<SettingsStore> g_settings{&application_settings_store};
}  // namespace

SettingsStore& settings_store() { return g_settings.get(); }
void set_settings_store(World& world, SettingsStore* store) { g_settings.set(world, store); }
void set_settings_store_for_thread(SettingsStore* store) { g_settings.set_for_thread(store); }

}  // namespace pb
