#include "platform/input/InputSettings.h"

#include <cstdlib>
#include <cctype>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/services/Files.h"

namespace pb {
namespace {

constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

// %g drops trailing zeros, so a limit reads as 120 in a message and not as 120.000000.
std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

// The float as the player wrote it: the shortest decimal that reads back as the same float,
// widened to the double nearest that decimal, so the file says 0.12 and not 0.11999999731779099.
double as_written(float v) {
  char text[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(text, nullptr) == v) break;
  }
  return std::strtod(text, nullptr);
}

void complain(std::string_view source, std::string_view field, std::string_view what) {
  log::error(std::string(source) + ": \"" + std::string(field) + "\" " + std::string(what) + "; using the default");
}

// An absent field is passed over silently, since the default already in `value` is right for it; a
// wrong type or range is logged and also leaves `value` untouched.
void read_number(const nlohmann::json& j, std::string_view source, const char* field, float low, float high,
                 float& value) {
  const auto it = j.find(field);
  if (it == j.end()) return;
  if (!it->is_number()) {
    complain(source, field, "must be a number");
    return;
  }
  const double v = it->get<double>();
  // The test is made on the double, before narrowing could round a value onto a limit. The float
  // limits are widened for it: 0.005f becomes slightly less than 0.005, so a file that says
  // exactly 0.005 passes.
  if (!(v >= low && v <= high)) {
    complain(source, field, "must lie between " + number(low) + " and " + number(high));
    return;
  }
  value = static_cast<float>(v);
}

void read_flag(const nlohmann::json& j, std::string_view source, const char* field, bool& value) {
  const auto it = j.find(field);
  if (it == j.end()) return;
  if (it->is_boolean())
    value = it->get<bool>();
  else
    complain(source, field, "must be true or false");
}

// Compares byte by byte without case, so "left shift" equals "Left Shift". The casts matter
// because tolower is undefined for a negative char.
bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Must stay in the order of BoundAction, as a name's position here is also its index into
// KeyBindings. The names are the keys in the file too: after renaming one, a file with the old
// name would fail the lookup in read_bindings and lose all its bindings.
constexpr std::array<const char*, kBoundActionCount> kActionNames = {"Forward", "Back", "Left", "Right",
                                                                     "Run",     "Fire", "Pause", "FullScreen"};

// Why `key` cannot be bound to `action` whatever the other bindings are, or "" when it can. The
// arrows always move, Right Shift runs and Escape goes back: a second meaning would have them do
// two things at once. The mouse buttons fire.
std::string refusal(std::size_t action, const std::string& key) {
  if (key.empty()) return "Press a key to bind to " + std::string(kActionNames[action]);
  for (const char* kept : {"Up", "Down", "Left", "Right", "Right Shift", "Escape"})
    if (same_key(key, kept) && !(same_key(kept, "Escape") && action == static_cast<std::size_t>(BoundAction::Pause)))
      return "\"" + key + "\" always keeps its own use (moving, running or going back)";
  if (key.rfind("Mouse ", 0) == 0 && action != static_cast<std::size_t>(BoundAction::Fire))
    return "Mouse buttons can only be bound to Fire";
  return {};
}

// Each binding of the file obeys the settings panel's rules; one that does not is reported with
// its key and action, and the action keeps its default key.
void read_bindings(const nlohmann::json& j, std::string_view source, InputSettings& s) {
  const auto it = j.find("key_bindings");
  if (it == j.end()) return;
  if (!it->is_object()) {
    complain(source, "key_bindings", "must be an object of action names and keys");
    return;
  }
  const KeyBindings defaults = default_key_bindings();
  KeyBindings bindings = defaults;
  const auto refuse = [&](std::size_t a, const std::string& key, const std::string& why) {
    log::error(std::string(source) + ": \"key_bindings\": \"" + key + "\" for " + kActionNames[a] + " is refused (" +
               why + "); " + kActionNames[a] + " keeps \"" + defaults[a] + "\"");
    bindings[a] = defaults[a];
  };
  for (const auto& [action, key] : it->items()) {
    std::size_t a = 0;
    while (a < kActionNames.size() && action != kActionNames[a]) ++a;
    if (a == kActionNames.size()) {
      log::error(std::string(source) + ": \"key_bindings\" names no action \"" + action + "\"; it is left out");
      continue;
    }
    if (!key.is_string() || key.get<std::string>().empty() || key.get<std::string>().size() > 32) {
      log::error(std::string(source) + ": \"key_bindings\" must give \"" + action + "\" a key name; " + action +
                 " keeps \"" + defaults[a] + "\"");
      continue;
    }
    const std::string name = key.get<std::string>();
    if (const std::string why = refusal(a, name); !why.empty())
      refuse(a, name, why);
    else
      bindings[a] = name;
  }
  // A key bound twice: the action given it by the file goes back to its default (the later one
  // when both were), until no key is bound twice. Defaults never share a key, so this ends.
  for (bool again = true; again;) {
    again = false;
    for (std::size_t a = 0; a < bindings.size() && !again; ++a)
      for (std::size_t b = a + 1; b < bindings.size() && !again; ++b)
        if (same_key(bindings[a], bindings[b])) {
          const std::size_t back = bindings[b] != defaults[b] ? b : a;
          const std::size_t other = back == b ? a : b;
          refuse(back, bindings[back], "\"" + bindings[back] + "\" is already bound to " + kActionNames[other]);
          again = true;
        }
  }
  s.key_bindings = bindings;
}

void read_player_settings(const nlohmann::json& j, std::string_view source, InputSettings& s) {
  read_number(j, source, "master_volume", 0.0f, 1.0f, s.master_volume);
  read_number(j, source, "music_volume", 0.0f, 1.0f, s.music_volume);
  read_number(j, source, "effects_volume", 0.0f, 1.0f, s.effects_volume);
  read_number(j, source, "field_of_view", InputSettings::kMinFieldOfView, InputSettings::kMaxFieldOfView,
              s.field_of_view);
  read_flag(j, source, "full_screen", s.full_screen);
  read_flag(j, source, "house_ads", s.house_ads);
  read_flag(j, source, "kill_cam", s.kill_cam);
  // A name of any length the game may check; anything else is reported by the game's own reader.
  if (const auto it = j.find("difficulty"); it != j.end() && it->is_string() && it->get<std::string>().size() <= 32)
    s.bot_difficulty = it->get<std::string>();
  read_flag(j, source, "touch_swap_sides", s.touch_swap_sides);
  read_number(j, source, "touch_lift_mm", 0.0f, InputSettings::kMaxTouchLiftMm, s.touch_lift_mm);
  read_bindings(j, source, s);
  read_flag(j, source, "controls_card_seen", s.controls_card_seen);
}

void write_player_settings(nlohmann::ordered_json& j, const InputSettings& s) {
  j["master_volume"] = as_written(s.master_volume);
  j["music_volume"] = as_written(s.music_volume);
  j["effects_volume"] = as_written(s.effects_volume);
  j["field_of_view"] = as_written(s.field_of_view);
  j["full_screen"] = s.full_screen;
  j["house_ads"] = s.house_ads;
  j["kill_cam"] = s.kill_cam;
  j["difficulty"] = s.bot_difficulty;
  j["touch_swap_sides"] = s.touch_swap_sides;
  j["touch_lift_mm"] = as_written(s.touch_lift_mm);
  nlohmann::ordered_json keys = nlohmann::ordered_json::object();
  for (std::size_t a = 0; a < kActionNames.size(); ++a) keys[kActionNames[a]] = s.key_bindings[a];
  j["key_bindings"] = keys;
  j["controls_card_seen"] = s.controls_card_seen;
}

nlohmann::ordered_json settings_json(const InputSettings& s) {
  nlohmann::ordered_json j;
  j["mouse_sensitivity"] = as_written(s.mouse_sensitivity);
  j["invert_y"] = s.invert_y;
  j["gamepad_look_speed"] = as_written(s.gamepad_look_speed);
  write_player_settings(j, s);
  return j;
}

}  // namespace

const char* bound_action_name(BoundAction action) {
  const auto i = static_cast<std::size_t>(action);
  return i < kActionNames.size() ? kActionNames[i] : "";
}

// Positional, in the order of BoundAction: the seventh entry, Escape, belongs to Pause.
KeyBindings default_key_bindings() { return {"W", "S", "A", "D", "Left Shift", "Mouse Left", "Escape", "F11"}; }

bool rebind(InputSettings& settings, BoundAction action, const std::string& key, std::string& message) {
  const auto index = static_cast<std::size_t>(action);
  if (index >= kBoundActionCount) {
    message = "There is no such action to bind";
    return false;
  }
  message = refusal(index, key);
  if (!message.empty()) return false;
  for (std::size_t a = 0; a < kBoundActionCount; ++a)
    if (a != index && same_key(settings.key_bindings[a], key)) {
      message = "\"" + key + "\" is already bound to " + kActionNames[a];
      return false;
    }
  settings.key_bindings[index] = key;
  message.clear();
  return true;
}

bool save_input_settings(const std::string& folder, const InputSettings& settings, std::string& error) {
  // Other parts of the game keep settings of their own in the file ("difficulty"): the keys this
  // writer does not own stay as they are, where they are.
  const std::string path = path_join(folder, kInputSettingsFile);
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  std::string read_error;
  if (const auto text = files().read_all(path, kMaxSettingsBytes, read_error)) {
    // A malformed file was reported when it was read: it is replaced.
    if (auto old = parse_ordered_json(*text, read_error); old && old->is_object()) j = std::move(*old);
  }
  const nlohmann::ordered_json mine = settings_json(settings);
  for (const auto& [key, value] : mine.items()) j[key] = value;
  return files().write_atomic(path, j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n", error);
}

InputSettings parse_input_settings(std::string_view json, std::string_view source) {
  InputSettings s;
  std::string error;
  const std::optional<nlohmann::json> parsed = parse_json(json, error);
  if (!parsed) {
    // Any failure of the library (bad syntax, a number too large for a double, ...) makes the
    // whole file malformed.
    log::error(std::string(source) + " is not valid JSON (" + error + "); using the default settings");
    return s;
  }
  const nlohmann::json& j = *parsed;
  if (!j.is_object()) {
    log::error(std::string(source) + " must hold a JSON object; using the default settings");
    return s;
  }
  read_number(j, source, "mouse_sensitivity", InputSettings::kMinSensitivity, InputSettings::kMaxSensitivity,
              s.mouse_sensitivity);
  read_number(j, source, "gamepad_look_speed", 10.0f, 1000.0f, s.gamepad_look_speed);
  if (const auto it = j.find("invert_y"); it != j.end()) {
    if (it->is_boolean())
      s.invert_y = it->get<bool>();
    else
      complain(source, "invert_y", "must be true or false");
  }
  read_player_settings(j, source, s);
  return s;
}

std::string to_json(const InputSettings& s) { return settings_json(s).dump(2) + "\n"; }

InputSettings load_input_settings(const std::string& folder) {
  const std::string path = path_join(folder, kInputSettingsFile);
  FileSystem& fs = files();
  if (!fs.exists(path)) {
    // The defaults are returned whether or not the write works; a folder that cannot be written
    // costs a warning, not the start of the game.
    const InputSettings defaults;
    std::string error;
    if (!fs.write_atomic(path, to_json(defaults), error))
      log::warning("Could not write the default settings to " + path + ": " + error);
    return defaults;
  }
  std::string error;
  const auto text = fs.read_all(path, kMaxSettingsBytes, error);
  // Nothing is written on this path, so a file that exists but could not be read is not replaced
  // by the defaults.
  if (!text) {
    log::error("Could not read " + path + ": " + error + "; using the default settings");
    return {};
  }
  return parse_input_settings(*text, path);
}

}  // namespace pb
