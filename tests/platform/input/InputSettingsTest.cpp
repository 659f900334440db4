#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/input/InputSettings.h"
#include "support/TempDir.h"

namespace {

using pb::InputSettings;

TEST(InputSettingsTest, EachFieldIsTakenOrReportedOnItsOwn) {
  struct Case {
    const char* json;
    float sensitivity;
    bool invert_y;
    const char* error;  // a fragment of the logged error, or "" for none
  };
  const InputSettings d;
  const Case cases[] = {
      {R"({"mouse_sensitivity": 0.3, "invert_y": true})", 0.3f, true, ""},
      {R"({})", d.mouse_sensitivity, false, ""},
      {R"({"mouse_sensitivity": "fast", "invert_y": true})", d.mouse_sensitivity, true, "\"mouse_sensitivity\" must be a number"},
      {R"({"mouse_sensitivity": 0, "invert_y": 1})", d.mouse_sensitivity, false, "\"mouse_sensitivity\" must lie between"},
      {R"({"mouse_sensitivity": 0.2, "invert_y": "yes"})", 0.2f, false, "\"invert_y\" must be true or false"},
      {R"({"mouse_sensitivity": 0.2,)", d.mouse_sensitivity, false, "settings.json is not valid JSON"},
      {R"([0.2, true])", d.mouse_sensitivity, false, "must hold a JSON object"},
      // Too large for a double: the library refuses the number, so the file is malformed.
      {R"({"mouse_sensitivity": 1e400})", d.mouse_sensitivity, false, "settings.json is not valid JSON"},
      {R"({"invert_y": true, "unknown": -1e400})", d.mouse_sensitivity, false, "settings.json is not valid JSON"},
      {R"({"mouse_sensitivity": 1e38, "gamepad_look_speed": -1e308})", d.mouse_sensitivity, false,
       "must lie between"},
  };
  for (const Case& c : cases) {
    pb::LogCapture log;
    const InputSettings s = pb::parse_input_settings(c.json, "settings.json");
    EXPECT_FLOAT_EQ(s.mouse_sensitivity, c.sensitivity) << c.json;
    EXPECT_EQ(s.invert_y, c.invert_y) << c.json;
    if (*c.error) {
      EXPECT_TRUE(log.contains(c.error)) << c.json;
      EXPECT_TRUE(log.contains("settings.json")) << "the error names the file: " << c.json;
    } else {
      EXPECT_TRUE(log.entries().empty()) << c.json;
    }
  }
}

TEST(InputSettingsTest, AMissingFileIsWrittenWithTheDefaultsAndAnEditedOneIsRead) {
  test::TempDir dir;
  const InputSettings first = pb::load_input_settings(dir.path());
  EXPECT_FLOAT_EQ(first.mouse_sensitivity, InputSettings{}.mouse_sensitivity);
  const std::string written = test::read_file(dir.file("settings.json"));
  EXPECT_NE(written.find("\"mouse_sensitivity\": 0.12,"), std::string::npos)
      << "the value as chosen, not the float's binary noise:\n" << written;
  EXPECT_FLOAT_EQ(pb::parse_input_settings(written, "settings.json").mouse_sensitivity, first.mouse_sensitivity);

  test::write_file(dir.file("settings.json"), R"({"mouse_sensitivity": 0.05, "invert_y": true})");
  const InputSettings edited = pb::load_input_settings(dir.path());
  EXPECT_FLOAT_EQ(edited.mouse_sensitivity, 0.05f);
  EXPECT_TRUE(edited.invert_y);

  pb::LogCapture log;
  test::write_file(dir.file("settings.json"), "{ not json");
  EXPECT_FALSE(pb::load_input_settings(dir.path()).invert_y);
  EXPECT_TRUE(log.contains("not valid JSON"));
  EXPECT_EQ(test::read_file(dir.file("settings.json")), "{ not json") << "the player's file is left to mend";
}

}  // namespace
