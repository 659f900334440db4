#pragma once
// The player's settings, kept in "settings.json" beside the save file:
//   { "mouse_sensitivity": 0.12, "invert_y": false, "gamepad_look_speed": 160,
//     "master_volume": 1, "music_volume": 1, "effects_volume": 1, "field_of_view": 100,
//     "full_screen": false, "house_ads": false, "kill_cam": true, "difficulty": "Normal",
//     "touch_swap_sides": false, "touch_lift_mm": 0,
//     "key_bindings": { "Forward": "W", "Back": "S", ..., "FullScreen": "F11" },
//     "controls_card_seen": false }
// Keys this code does not own are kept as they are when the file is written again.
// A missing file is written with the defaults. A file that is not JSON, or a field of the wrong
// type or out of range, is logged as an error naming the file and the field; the defaults stand
// in for what was wrong and the file is left as it is for the player to mend. Saving keeps the
// keys other readers own ("difficulty") as the file had them.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pb {

/// The actions a key is bound to, in the order the settings panel lists them.
enum class BoundAction : std::uint8_t { Forward, Back, Left, Right, Run, Fire, Pause, FullScreen, Count };
inline constexpr std::size_t kBoundActionCount = static_cast<std::size_t>(BoundAction::Count);
/// Key names as the desktop devices read them ("W", "Left Shift", "Escape", "F11"); "Mouse Left"
/// is the left mouse button.
using KeyBindings = std::array<std::string, kBoundActionCount>;
/// "Forward", "Back", ..., the name settings.json uses.
const char* bound_action_name(BoundAction action);
KeyBindings default_key_bindings();

struct InputSettings {
  static constexpr float kMinSensitivity = 0.005f;
  static constexpr float kMaxSensitivity = 2.0f;

  float mouse_sensitivity = 0.12f;   // degrees of turn per pixel of mouse travel
  bool invert_y = false;             // mouse forward looks down
  float gamepad_look_speed = 160.0f; // degrees a second with the right stick all the way over

  // The rest of the player's settings share the file.
  static constexpr float kMinFieldOfView = 60.0f;
  static constexpr float kMaxFieldOfView = 120.0f;
  float master_volume = 1.0f;    // [0..1] the whole mix
  float music_volume = 1.0f;     // [0..1] music, under the master volume
  float effects_volume = 1.0f;   // [0..1] every other sound, under the master volume
  float field_of_view = 100.0f;  // horizontal degrees of the player's view, whatever the window's shape
  bool full_screen = false;
  bool house_ads = false;        // the desktop's house banners and interstitials
  bool kill_cam = true;          // the death view shows the last seconds from the killer's eyes
  static constexpr float kMaxTouchLiftMm = 40.0f;
  bool touch_swap_sides = false;  // the touch stick on the right, looking and Fire on the left
  float touch_lift_mm = 0.0f;     // [0..40] the touch stick, Fire and Run raised from the bottom
  KeyBindings key_bindings = default_key_bindings();
  bool controls_card_seen = false;  // the controls card was shown in a first match
  /// The bots' level by name ("difficulty" in the file). Kept as text: the game checks the name
  /// (and reports a bad one); here it only has to survive every save.
  std::string bot_difficulty = "Normal";
};

inline constexpr std::string_view kInputSettingsFile = "settings.json";

/// Reads settings from JSON text. Problems are logged with `source` (the file name) and the
/// field; each bad field keeps its default.
InputSettings parse_input_settings(std::string_view json, std::string_view source);
std::string to_json(const InputSettings& settings);

/// Loads "settings.json" from `folder` through files(), writing the defaults when it is missing.
InputSettings load_input_settings(const std::string& folder);
/// Writes "settings.json" in `folder` atomically, keeping the keys of the file it does not own;
/// false with `error` set when that fails.
bool save_input_settings(const std::string& folder, const InputSettings& settings, std::string& error);

/// Binds `key` to `action`. Refused, with `message` saying why, when the key is empty, another
/// action already has it ("\"W\" is already bound to Forward"), it keeps a use of its own (the
/// arrows, Right Shift, Escape but for Pause), or a mouse button for anything but Fire; key names
/// compare without case.
bool rebind(InputSettings& settings, BoundAction action, const std::string& key, std::string& message);

}  // namespace pb
