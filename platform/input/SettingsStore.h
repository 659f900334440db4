#pragma once
// The player's settings as the settings panel changes them: every change is applied at once
// (each part of the game that follows a setting listens here) and saved to "settings.json"
// atomically. The application owns the one writable store of the run; every world reaches its
// settings through `settings_store()`, which resolves like the other world services: the store
// installed on the current world, else the calling thread's, else the application's. A world given
// a read-only view (a replay or kill cam stepped beside the game) reads the settings it was made
// with; its changes are refused (logged once) and never saved nor seen by the game.
//   pb::settings_store().set_master_volume(0.5f);
//   std::string why;
//   if (!pb::settings_store().rebind(pb::BoundAction::Fire, "Space", why)) show(why);
#include <functional>
#include <string>
#include <vector>

#include "platform/input/InputSettings.h"

namespace pb {

class World;

class SettingsStore {
 public:
  using Listener = std::function<void(const InputSettings&)>;
  using ListenerId = int;

  /// A writable store with the defaults, saving nowhere until `load`.
  SettingsStore() = default;
  /// A read-only view holding `settings`: reads as a store does, refuses every change.
  static SettingsStore read_only_view(const InputSettings& settings);

  /// Reads "settings.json" in `folder` (written with the defaults when missing; a malformed one
  /// is reported and the defaults used), keeps saving there, and tells every listener. A read-only
  /// view refuses it.
  void load(const std::string& folder);
  const InputSettings& current() const { return settings_; }
  /// The folder saved to; empty before load (then changes are applied but not saved).
  const std::string& folder() const { return folder_; }

  // Each setter keeps the value inside its range (volumes on whole percents), applies and saves it;
  // a read-only view refuses them all (`rebind` returns false with a reason).
  // A save keeps the keys of settings.json that are not the player settings (such as "difficulty").
  void set_master_volume(float v);
  void set_music_volume(float v);
  void set_effects_volume(float v);
  void set_mouse_sensitivity(float degrees_per_pixel);
  void set_invert_y(bool on);
  void set_field_of_view(float horizontal_degrees);
  void set_full_screen(bool on);
  void set_house_ads(bool on);
  void set_controls_card_seen(bool seen);
  void set_kill_cam(bool on);
  /// The bots' level by name; the caller has checked it.
  void set_bot_difficulty(const std::string& name);
  void set_touch_swap_sides(bool on);
  void set_touch_lift_mm(float mm);
  /// Binds a key; refused with `message` set when another action has it.
  bool rebind(BoundAction action, const std::string& key, std::string& message);
  void restore_default_bindings();
  /// Replaces every setting at once (values out of range are clamped).
  void set(const InputSettings& settings);

  /// The next key pressed goes to `on_key` as its name, instead of to the game; Escape gives ""
  /// (the player changed their mind). For the panel's "press a key" rows.
  void capture_next_key(std::function<void(const std::string& key)> on_key) { capture_ = std::move(on_key); }
  bool capturing_key() const { return static_cast<bool>(capture_); }
  /// Hands a pressed key to the waiting capture; false when none waits.
  bool offer_key(const std::string& key);

  /// `listener` hears the current settings at once and again after every change.
  ListenerId subscribe(Listener listener);
  void unsubscribe(ListenerId id);

 private:
  void changed();
  /// True, and logged on the first refusal, when this is a read-only view.
  bool refused();
  InputSettings settings_;
  bool read_only_ = false;
  bool refusal_logged_ = false;
  std::string folder_;
  std::vector<std::pair<ListenerId, Listener>> listeners_;
  ListenerId next_id_ = 1;
  std::function<void(const std::string&)> capture_;
};

/// The settings of the current world (see above).
SettingsStore& settings_store();
/// The application's own store, the one loaded from and saved to the player's data folder.
SettingsStore& application_settings_store();
/// Installs `store` on `world` alone (nullptr lets it see its thread's again); not owned.
void set_settings_store(World& world, SettingsStore* store);
/// Installs `store` for the calling thread's worlds that have none of their own.
void set_settings_store_for_thread(SettingsStore* store);

}  // namespace pb
