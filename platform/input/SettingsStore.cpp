#include "platform/input/SettingsStore.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/services/Files.h"

namespace pb {
namespace {

float clamped(float v, float low, float high) { return v >= low ? std::min(v, high) : low; }  // NaN: low

// Volumes are whole percents, as the panel shows them: its steps of a tenth then store 0.7, not the
// 0.70000005 that adding floats gives.
float volume(float v) { return std::round(clamped(v, 0.0f, 1.0f) * 100.0f) / 100.0f; }

void clamp_all(InputSettings& s) {
  s.master_volume = volume(s.master_volume);
  s.music_volume = volume(s.music_volume);
  s.effects_volume = volume(s.effects_volume);
  s.mouse_sensitivity = clamped(s.mouse_sensitivity, InputSettings::kMinSensitivity, InputSettings::kMaxSensitivity);
  s.field_of_view = clamped(s.field_of_view, InputSettings::kMinFieldOfView, InputSettings::kMaxFieldOfView);
  s.touch_lift_mm = clamped(s.touch_lift_mm, 0.0f, InputSettings::kMaxTouchLiftMm);
}

}  // namespace

void SettingsStore::load(const std::string& folder) {
  folder_ = folder;
  settings_ = load_input_settings(folder);
  for (auto& [id, l] : listeners_) l(settings_);
}

void SettingsStore::changed() {
  clamp_all(settings_);
  const auto copy = listeners_;
  for (auto& [id, l] : copy) l(settings_);
  if (folder_.empty()) return;
  if (std::string error; !save_input_settings(folder_, settings_, error))
    log::error("Could not save the settings to " + path_join(folder_, kInputSettingsFile) + ": " + error);
}

void SettingsStore::set_master_volume(float v) {
  settings_.master_volume = v;
  changed();
}
void SettingsStore::set_music_volume(float v) {
  settings_.music_volume = v;
  changed();
}
void SettingsStore::set_effects_volume(float v) {
  settings_.effects_volume = v;
  changed();
}
void SettingsStore::set_mouse_sensitivity(float v) {
  settings_.mouse_sensitivity = v;
  changed();
}
void SettingsStore::set_invert_y(bool on) {
  settings_.invert_y = on;
  changed();
}
void SettingsStore::set_field_of_view(float v) {
  settings_.field_of_view = v;
  changed();
}
void SettingsStore::set_full_screen(bool on) {
  settings_.full_screen = on;
  changed();
}
void SettingsStore::set_kill_cam(bool on) {
  settings_.kill_cam = on;
  changed();
}
void SettingsStore::set_house_ads(bool on) {
  settings_.house_ads = on;
  changed();
}
void SettingsStore::set_controls_card_seen(bool seen) {
  settings_.controls_card_seen = seen;
  changed();
}

void SettingsStore::set_bot_difficulty(const std::string& name) {
  settings_.bot_difficulty = name;
  changed();
}

void SettingsStore::set_touch_swap_sides(bool on) {
  settings_.touch_swap_sides = on;
  changed();
}
void SettingsStore::set_touch_lift_mm(float mm) {
  settings_.touch_lift_mm = mm;
  changed();
}

bool SettingsStore::rebind(BoundAction action, const std::string& key, std::string& message) {
  if (!pb::rebind(settings_, action, key, message)) return false;
  changed();
  return true;
}

void SettingsStore::restore_default_bindings() {
  settings_.key_bindings = default_key_bindings();
  changed();
}

void SettingsStore::set(const InputSettings& settings) {
  settings_ = settings;
  changed();
}

bool SettingsStore::offer_key(const std::string& key) {
  if (!capture_) return false;
  auto f = std::move(capture_);
  capture_ = {};
  f(key);
  return true;
}

SettingsStore::ListenerId SettingsStore::subscribe(Listener listener) {
  const ListenerId id = next_id_++;
  listener(settings_);
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void SettingsStore::unsubscribe(ListenerId id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

SettingsStore& settings_store() {
  static SettingsStore store;
  return store;
}

}  // namespace pb
