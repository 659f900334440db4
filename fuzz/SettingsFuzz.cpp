// Any bytes as settings.json: the reader never throws or crashes, every value it returns is in
// range, and writing those values and reading them back gives the same values.
#include <cstdint>
#include <string>

#include "Check.h"
#include "combat/BotDifficulty.h"
#include "platform/input/InputSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using pb::InputSettings;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const InputSettings s = pb::parse_input_settings(text, "settings.json");
  FUZZ_CHECK(s.mouse_sensitivity >= InputSettings::kMinSensitivity &&
                 s.mouse_sensitivity <= InputSettings::kMaxSensitivity,
             "sensitivity in range");
  FUZZ_CHECK(s.gamepad_look_speed >= 10.0f && s.gamepad_look_speed <= 1000.0f, "look speed in range");
  const InputSettings again = pb::parse_input_settings(pb::to_json(s), "settings.json");
  FUZZ_CHECK(again.mouse_sensitivity == s.mouse_sensitivity, "sensitivity written as read");
  FUZZ_CHECK(again.gamepad_look_speed == s.gamepad_look_speed, "look speed written as read");
  FUZZ_CHECK(again.invert_y == s.invert_y, "invert_y written as read");
  // The bots' difficulty is read from the same file.
  FUZZ_CHECK(FindBotDifficulty(ParseDifficultySetting(text, "settings.json")) != nullptr, "a known difficulty");
  return 0;
}
