#include "platform/input/SettingsStore.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/services/Files.h"

namespace pb {
namespace {

float clamped(float v, float low, float high) { return v >= low ? std::min(v, high) : low; }  // NaN: low

void clamp_all(InputSettings& s) {
  s.master_volume = clamped(s.master_volume, 0.0f, 1.0f);
  s.music_volume = clamped(s.music_volume, 0.0f, 1.0f);
  s.effects_volume = clamped(s.effects_volume, 0.0f, 1.0f);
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
void SettingsStore::set_house_ads(bool on) {
  settings_.house_ads = on;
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
