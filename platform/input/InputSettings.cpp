#include "platform/input/InputSettings.h"

#include <charconv>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/services/Files.h"

namespace pb {
namespace {

constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

// The float as the player wrote it: the shortest decimal that reads back as the same float,
// widened to the double nearest that decimal, so the file says 0.12 and not 0.11999999731779099.
double as_written(float v) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  double out = static_cast<double>(v);
  std::from_chars(text, end, out);
  return out;
}

void complain(std::string_view source, std::string_view field, std::string_view what) {
  log::error(std::string(source) + ": \"" + std::string(field) + "\" " + std::string(what) + "; using the default");
}

void read_number(const nlohmann::json& j, std::string_view source, const char* field, float low, float high,
                 float& value) {
  const auto it = j.find(field);
  if (it == j.end()) return;
  if (!it->is_number()) {
    complain(source, field, "must be a number");
    return;
  }
  const double v = it->get<double>();
  if (!(v >= low && v <= high)) {
    complain(source, field, "must lie between " + number(low) + " and " + number(high));
    return;
  }
  value = static_cast<float>(v);
}

}  // namespace

InputSettings parse_input_settings(std::string_view json, std::string_view source) {
  InputSettings s;
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(json);
  } catch (const nlohmann::json::exception& e) {
    // Any failure of the library (bad syntax, a number too large for a double, ...) makes the
    // whole file malformed.
    log::error(std::string(source) + " is not valid JSON (" + e.what() + "); using the default settings");
    return s;
  }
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
  return s;
}

std::string to_json(const InputSettings& s) {
  nlohmann::ordered_json j;
  j["mouse_sensitivity"] = as_written(s.mouse_sensitivity);
  j["invert_y"] = s.invert_y;
  j["gamepad_look_speed"] = as_written(s.gamepad_look_speed);
  return j.dump(2) + "\n";
}

InputSettings load_input_settings(const std::string& folder) {
  const std::string path = path_join(folder, kInputSettingsFile);
  FileSystem& fs = files();
  if (!fs.exists(path)) {
    const InputSettings defaults;
    std::string error;
    if (!fs.write_atomic(path, to_json(defaults), error))
      log::warning("Could not write the default settings to " + path + ": " + error);
    return defaults;
  }
  std::string error;
  const auto text = fs.read_all(path, kMaxSettingsBytes, error);
  if (!text) {
    log::error("Could not read " + path + ": " + error + "; using the default settings");
    return {};
  }
  return parse_input_settings(*text, path);
}

}  // namespace pb
