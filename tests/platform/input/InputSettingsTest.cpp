/*
 * Checks how settings travel from JSON text to an InputSettings and back to disk.
 * parse_input_settings is given literal text, and its result is compared together with the errors
 * it logs. load_input_settings and SettingsStore work on a settings.json in a temporary directory,
 * which the tests read back as text or through a second store that plays the next run. No test
 * asks for a save: a setter on a loaded store is expected to have written the file by the time it
 * returns.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/input/InputSettings.h"
#include "platform/input/SettingsStore.h"
#include "support/TempDir.h"

namespace {

using pb::InputSettings;

// A field that is refused falls back to its own default and leaves its neighbours alone, while
// text that cannot be parsed as a whole gives defaults throughout.
TEST(InputSettingsTest, EachFieldIsTakenOrReportedOnItsOwn) {
  struct Case {
    const char* json;
    float sensitivity;
    bool invert_y;
    const char* error;  // a fragment of the logged error, or "" for none
  };
  // Expected fallbacks are read from a default-constructed object, so the table still holds if the
  // default sensitivity changes.
  const InputSettings d;
  // In the row cut off after 0.2 the good value is lost too, because the text never parses. In the
  // last row 1e38 and -1e308 both fit a double, so the text is well formed and the range check is
  // what refuses them.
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
    // A new capture for each row, started before the parse, so a row sees its own errors and none
    // from the row before.
    pb::LogCapture log;
    const InputSettings s = pb::parse_input_settings(c.json, "settings.json");
    EXPECT_FLOAT_EQ(s.mouse_sensitivity, c.sensitivity) << c.json;
    EXPECT_EQ(s.invert_y, c.invert_y) << c.json;
    if (*c.error) {
      EXPECT_TRUE(log.contains(c.error)) << c.json;
      EXPECT_TRUE(log.contains("settings.json")) << "the error names the file: " << c.json;
    } else {
      // A row with no expected error demands an empty log, so even a harmless message about good
      // input fails here.
      EXPECT_TRUE(log.entries().empty()) << c.json;
    }
  }
}

// Three loads from one directory: with no file, with an edited file, and with a broken one.
TEST(InputSettingsTest, AMissingFileIsWrittenWithTheDefaultsAndAnEditedOneIsRead) {
  test::TempDir dir;
  const InputSettings first = pb::load_input_settings(dir.path());
  EXPECT_FLOAT_EQ(first.mouse_sensitivity, InputSettings{}.mouse_sensitivity);
  const std::string written = test::read_file(dir.file("settings.json"));
  // 0.12f widened to a double is about 0.1199999973, which is what a plain conversion would print.
  // The comma in the searched text marks the end of the number, so 0.12 followed by further digits
  // does not match.
  EXPECT_NE(written.find("\"mouse_sensitivity\": 0.12,"), std::string::npos)
      << "the value as chosen, not the float's binary noise:\n" << written;
  // What was written must parse back to the same value, or the second start would differ from the
  // first.
  EXPECT_FLOAT_EQ(pb::parse_input_settings(written, "settings.json").mouse_sensitivity, first.mouse_sensitivity);

  test::write_file(dir.file("settings.json"), R"({"mouse_sensitivity": 0.05, "invert_y": true})");
  const InputSettings edited = pb::load_input_settings(dir.path());
  EXPECT_FLOAT_EQ(edited.mouse_sensitivity, 0.05f);
  EXPECT_TRUE(edited.invert_y);

  // Capturing starts only now, so the message looked for below can only come from the load of the
  // broken file.
  pb::LogCapture log;
  test::write_file(dir.file("settings.json"), "{ not json");
  // The file just before this one had invert_y true, so false here shows that the defaults were
  // used and nothing was carried over from the earlier load.
  EXPECT_FALSE(pb::load_input_settings(dir.path()).invert_y);
  EXPECT_TRUE(log.contains("not valid JSON"));
  EXPECT_EQ(test::read_file(dir.file("settings.json")), "{ not json") << "the player's file is left to mend";
}

}  // namespace

namespace {

// Each setter has to do two things before it returns: tell the subscriber, and put the value in
// the file.
TEST(SettingsStoreTest, EveryChangeIsHeardAtOnceAndKeptForTheNextRun) {
  test::TempDir dir;
  pb::SettingsStore store;
  store.load(dir.path());
  std::vector<pb::InputSettings> heard;
  // The callback receives the whole settings, not just the changed field, and the copies in heard
  // keep every state in order.
  const auto id = store.subscribe([&](const pb::InputSettings& s) { heard.push_back(s); });
  ASSERT_EQ(heard.size(), 1u);  // the current settings, at once
  store.set_master_volume(0.25f);
  store.set_music_volume(0.5f);
  store.set_effects_volume(2.0f);  // kept inside 0..1
  store.set_mouse_sensitivity(0.3f);
  store.set_invert_y(true);
  store.set_field_of_view(110.0f);
  store.set_full_screen(true);
  store.set_house_ads(true);
  store.set_bot_difficulty("Expert");
  store.set_touch_swap_sides(true);
  store.set_touch_lift_mm(90.0f);  // kept inside 0..40
  std::string why;
  ASSERT_TRUE(store.rebind(pb::BoundAction::Fire, "Space", why)) << why;
  // One call on subscribing, eleven setters and one rebind make 13. The two values that had to be
  // clamped count as changes like the others.
  EXPECT_EQ(heard.size(), 13u);
  // The last notification came from the rebind, yet it still carries the volume set first.
  EXPECT_FLOAT_EQ(heard.back().master_volume, 0.25f);
  store.unsubscribe(id);

  // A separate store on the same directory shares nothing with the first but the file, so whatever
  // it reports must have been saved.
  pb::SettingsStore next_run;
  next_run.load(dir.path());
  const pb::InputSettings& s = next_run.current();
  EXPECT_FLOAT_EQ(s.master_volume, 0.25f);
  EXPECT_FLOAT_EQ(s.music_volume, 0.5f);
  // The clamped value is what gets stored: 2.0 comes back as 1.0 and, below, a lift of 90 comes
  // back as 40.
  EXPECT_FLOAT_EQ(s.effects_volume, 1.0f);
  EXPECT_FLOAT_EQ(s.mouse_sensitivity, 0.3f);
  EXPECT_TRUE(s.invert_y);
  EXPECT_FLOAT_EQ(s.field_of_view, 110.0f);
  EXPECT_TRUE(s.full_screen);
  EXPECT_TRUE(s.house_ads);
  EXPECT_EQ(s.bot_difficulty, "Expert");
  EXPECT_TRUE(s.touch_swap_sides);
  EXPECT_FLOAT_EQ(s.touch_lift_mm, 40.0f);
  // Bindings are an array indexed by the action's numeric value, hence the cast.
  EXPECT_EQ(s.key_bindings[static_cast<std::size_t>(pb::BoundAction::Fire)], "Space");
  EXPECT_NE(test::read_file(dir.file("settings.json")).find("\"master_volume\": 0.25"), std::string::npos);
}

TEST(SettingsStoreTest, TheControlsCardIsRememberedAndOtherWritersKeysAreKept) {
  test::TempDir dir;
  // The bots' level is set by hand in the same file; saving the settings must not lose it.
  test::write_file(dir.file("settings.json"), R"({"difficulty": "Hard", "house_ads": true, "extra": {"a": [1, 2]}})");
  pb::SettingsStore store;
  store.load(dir.path());
  EXPECT_FALSE(store.current().controls_card_seen);
  EXPECT_TRUE(store.current().house_ads);
  // This single change rewrites the file, so it is the moment when the hand-written keys could be
  // lost.
  store.set_controls_card_seen(true);

  pb::SettingsStore next_run;
  next_run.load(dir.path());
  EXPECT_TRUE(next_run.current().controls_card_seen);
  EXPECT_TRUE(next_run.current().house_ads);
  const std::string text = test::read_file(dir.file("settings.json"));
  EXPECT_NE(text.find("\"difficulty\": \"Hard\""), std::string::npos) << text;
  // Only the key is looked for, since the layout of the nested value may change when the file is
  // written again.
  EXPECT_NE(text.find("\"extra\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"controls_card_seen\": true"), std::string::npos) << text;
}

TEST(SettingsStoreTest, ABotLevelWrittenByHandSurvivesAChangeOfAnotherSetting) {
  test::TempDir dir;
  test::write_file(dir.file("settings.json"), R"({"difficulty": "Hard", "master_volume": 0.5})");
  pb::SettingsStore store;
  store.load(dir.path());
  store.set_music_volume(0.25f);
  const std::string text = test::read_file(dir.file("settings.json"));
  EXPECT_NE(text.find("\"difficulty\": \"Hard\""), std::string::npos) << text;
}

// Covers a nested object as well as a plain key: the count inside "bots" has to come through the
// save.
TEST(SettingsStoreTest, SavingKeepsTheKeysOtherReadersOwn) {
  test::TempDir dir;
  test::write_file(dir.file("settings.json"), R"({"difficulty": "Hard", "master_volume": 0.5, "bots": {"count": 4}})");
  pb::SettingsStore store;
  store.load(dir.path());
  store.set_master_volume(0.25f);
  const std::string written = test::read_file(dir.file("settings.json"));
  EXPECT_NE(written.find("\"difficulty\": \"Hard\""), std::string::npos) << written;
  EXPECT_NE(written.find("\"count\": 4"), std::string::npos) << written;
  EXPECT_NE(written.find("\"master_volume\": 0.25"), std::string::npos) << written;
  // Compares positions in the text; the checks above have already looked for both keys, so a
  // missing one is reported there.
  EXPECT_LT(written.find("difficulty"), written.find("master_volume")) << "in the file's own order";
}

// The store is never given a directory here; the rules for bindings are tested on the defaults in
// memory.
TEST(SettingsStoreTest, AKeyThatIsTakenIsRefusedWithTheActionThatHasIt) {
  pb::SettingsStore store;
  int changes = 0;
  store.subscribe([&](const pb::InputSettings&) { ++changes; });
  std::string why;
  // Key names are compared without regard to case: "w" clashes with the default "W", and the
  // message repeats the name as it was given.
  EXPECT_FALSE(store.rebind(pb::BoundAction::Fire, "w", why));
  EXPECT_EQ(why, "\"w\" is already bound to Forward");
  EXPECT_FALSE(store.rebind(pb::BoundAction::Run, "", why));
  EXPECT_FALSE(store.rebind(pb::BoundAction::Fire, "Up", why));
  EXPECT_EQ(why, "\"Up\" always keeps its own use (moving, running or going back)");
  // The same mouse button is refused for Run and accepted for Fire on the next line, so the rule
  // depends on the action and not only on the key.
  EXPECT_FALSE(store.rebind(pb::BoundAction::Run, "Mouse Right", why));
  EXPECT_TRUE(store.rebind(pb::BoundAction::Fire, "Mouse Right", why));
  // One call came from subscribing and one from the accepted Mouse Right; the four refusals
  // notified nobody.
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(store.rebind(pb::BoundAction::Forward, "W", why));  // its own key again is fine
  // Moving Forward to "I" has to come first, because it releases the "W" that Fire takes next.
  EXPECT_TRUE(store.rebind(pb::BoundAction::Forward, "I", why));
  EXPECT_TRUE(store.rebind(pb::BoundAction::Fire, "W", why));     // free now
  store.restore_default_bindings();
  EXPECT_EQ(store.current().key_bindings, pb::default_key_bindings());
}

// The file's bindings obey the settings panel's rules; a refused one is named with its action in
// the log, and that action keeps its default.
TEST(InputSettingsTest, BindingsFromTheFileObeyThePanelsRules) {
  struct Case {
    const char* json;
    std::vector<std::pair<pb::BoundAction, const char*>> bound;  // the rest keep their defaults
    const char* error;                                           // "" for none
  };
  using A = pb::BoundAction;
  // The swap of "S" and "W" passes although each key is the other action's default, so a binding
  // is not judged against defaults the file itself replaces. An unknown action claims no key:
  // "Space" listed for "Jump" is still free for Fire.
  const Case cases[] = {
      {R"({"key_bindings": {"Fire": "Space"}})", {{A::Fire, "Space"}}, ""},
      {R"({"key_bindings": {"Forward": "S", "Back": "W"}})", {{A::Forward, "S"}, {A::Back, "W"}}, ""},
      {R"({"key_bindings": {"Forward": "Mouse Right", "Fire": "Space"}})", {{A::Fire, "Space"}},
       R"(settings.json: "key_bindings": "Mouse Right" for Forward is refused (Mouse buttons can only be bound to Fire); Forward keeps "W")"},
      {R"({"key_bindings": {"Fire": "Escape"}})", {},
       R"("Escape" for Fire is refused ("Escape" always keeps its own use (moving, running or going back)); Fire keeps "Mouse Left")"},
      {R"({"key_bindings": {"Left": "Up"}})", {}, R"("Up" for Left is refused)"},
      {R"({"key_bindings": {"Fire": "W"}})", {},
       R"("W" for Fire is refused ("W" is already bound to Forward); Fire keeps "Mouse Left")"},
      {R"({"key_bindings": {"Run": "Space", "Fire": "space"}})", {{A::Run, "Space"}},
       R"("space" for Fire is refused ("space" is already bound to Run))"},
      {R"({"key_bindings": {"Jump": "Space", "Fire": "Space"}})", {{A::Fire, "Space"}}, R"(names no action "Jump")"},
      {R"({"key_bindings": {"Fire": 3, "Run": "Space"}})", {{A::Run, "Space"}}, R"(must give "Fire" a key name)"},
      {R"({"key_bindings": ["W"]})", {}, "must be an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    pb::LogCapture log;
    const InputSettings s = pb::parse_input_settings(c.json, "settings.json");
    // Starting from the defaults and overriding the listed actions lets one comparison cover every
    // action, including those a row does not mention.
    pb::KeyBindings expected = pb::default_key_bindings();
    for (const auto& [action, key] : c.bound) expected[static_cast<std::size_t>(action)] = key;
    EXPECT_EQ(s.key_bindings, expected);
    if (*c.error)
      EXPECT_TRUE(log.contains(c.error)) << (log.entries().empty() ? "" : log.entries()[0].text);
    else
      EXPECT_TRUE(log.entries().empty());
  }
}

// The panel owns its keys of settings.json and no others: a volume change keeps "difficulty" and
// whatever else is there, in place, and stores the volume as chosen.
TEST(SettingsStoreTest, ASaveKeepsTheKeysItDoesNotOwnAndTheValuesAsChosen) {
  test::TempDir dir;
  test::write_file(dir.file("settings.json"), R"({"difficulty": "Hard", "master_volume": 1, "later": [1, 2]})");
  pb::SettingsStore store;
  store.load(dir.path());
  // In float arithmetic the three steps end near 0.69999993 and the sum on the next line near
  // 0.70000005; both must reach the file as 0.7.
  store.set_master_volume(1.0f - 0.1f - 0.1f - 0.1f);  // the panel's "-" three times
  store.set_music_volume(0.6f + 0.1f);

  // ordered_json keeps keys in file order where the plain json type sorts them, so begin() really
  // is the first key in the file.
  const auto j = nlohmann::ordered_json::parse(test::read_file(dir.file("settings.json")));
  EXPECT_EQ(j.begin().key(), "difficulty") << "kept in its place";
  EXPECT_EQ(j["difficulty"], "Hard");
  EXPECT_EQ(j["later"], nlohmann::ordered_json::parse("[1, 2]"));
  const std::string text = test::read_file(dir.file("settings.json"));
  // The comma makes the match end right after 0.7, so a longer number such as 0.70000005 would
  // fail.
  EXPECT_NE(text.find("\"master_volume\": 0.7,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"music_volume\": 0.7,"), std::string::npos) << text;
}

}  // namespace
