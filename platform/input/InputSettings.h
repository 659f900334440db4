#pragma once
// The player's control settings, kept in "settings.json" beside the save file:
//   { "mouse_sensitivity": 0.12, "invert_y": false, "gamepad_look_speed": 160 }
// A missing file is written with the defaults. A file that is not JSON, or a field of the wrong
// type or out of range, is logged as an error naming the file and the field; the defaults stand
// in for what was wrong and the file is left as it is for the player to mend.
#include <string>
#include <string_view>

namespace pb {

struct InputSettings {
  static constexpr float kMinSensitivity = 0.005f;
  static constexpr float kMaxSensitivity = 2.0f;

  float mouse_sensitivity = 0.12f;   // degrees of turn per pixel of mouse travel
  bool invert_y = false;             // mouse forward looks down
  float gamepad_look_speed = 160.0f; // degrees a second with the right stick all the way over
};

inline constexpr std::string_view kInputSettingsFile = "settings.json";

/// Reads settings from JSON text. Problems are logged with `source` (the file name) and the
/// field; each bad field keeps its default.
InputSettings parse_input_settings(std::string_view json, std::string_view source);
std::string to_json(const InputSettings& settings);

/// Loads "settings.json" from `folder` through files(), writing the defaults when it is missing.
InputSettings load_input_settings(const std::string& folder);

}  // namespace pb
