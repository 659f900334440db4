// What the composed screens show agrees with the save record and the kit settings: the paint
// shop's prices, the weapon screen's paint bars, the kit level selection's arena, highlight and
// subtitle.
#include <gtest/gtest.h>

#include "kit/Vesk_Settings.h"
#include "match/GameManager.h"
#include "platform/core/Object.h"
#include "platform/input/SettingsStore.h"
#include "platform/services/Resources.h"
#include "platform/ui/Widgets.h"
#include "progress/SaveData.h"
#include "progress/SaveLoadManager.h"
#include "support/GameWorld.h"

namespace {

// Sets up the save record, the kit settings or the settings store, loads a composed scene, and
// reads back the texts, bars and rectangles it shows. The order is fixed: state first, then the
// load, then a frame or two, because the screens take up their values as they start. Kit settings
// come from a fake resource instead of a real asset, and since the settings object is cached, it
// is reset whenever that resource changes and again at the end.
class ScreenValuesTest : public test::GameWorldFixture {
 protected:
  ScreenValuesTest() { pb::set_resources(&resources); }
  // The fake is unregistered before it is destroyed, and the cached settings are dropped so that a
  // later test does not read values made here.
  ~ScreenValuesTest() override {
    pb::set_resources(nullptr);
    Vesk_Settings::ResetInstance();
  }
  // Call this before loading the scene. The text is replaced first and the cached instance dropped
  // after it, so the next use of the settings reads the new values; kit_settings(false, 2) gives
  // locking off and two playable levels.
  void kit_settings(bool locking, int playable) {
    resources.assets[Vesk_Settings::ResourcePath] =
        std::string(R"({"type": "Vesk_Settings", "fadeDuration": 0.5, "enableLevelLocking": )") +
        (locking ? "true" : "false") + ", \"PlayableLevels\": " + std::to_string(playable) + "}";
    Vesk_Settings::ResetInstance();
  }
  // Gives the first object of that name, inactive ones included, so callers check visibility
  // themselves. With `under` the match must lie below that object; a null `under` searches the
  // whole world.
  pb::Object* find(const std::string& name, pb::Object* under = nullptr) {
    for (pb::Object* o : world.objects()) {
      if (!o || o->name() != name) continue;
      if (!under || o->transform().is_child_of(under->transform())) return o;
    }
    return nullptr;
  }
  std::string text_of(const std::string& name, pb::Object* under = nullptr) {
    pb::Object* o = find(name, under);
    const pb::Text* t = o ? o->get<pb::Text>() : nullptr;
    return t ? t->text : "<none>";
  }

  pb::FakeResources resources;
};

TEST_F(ScreenValuesTest, ThePaintShopShowsOwnedGunsAsOwned) {
  // Index 1 is the shop's Gun1; Gun2 stays locked and so still shows its price.
  SaveData::Instance->isPlayerUnlocked[1] = true;  // the Hornet
  world.load_scene_now("Shop");
  world.frames(1);
  EXPECT_EQ(text_of("Price", find("Gun1")), "OWNED");
  EXPECT_EQ(text_of("Price", find("Gun2")), "1000 coins");
}

TEST_F(ScreenValuesTest, PaintASecondBarsTellTheGunsApart) {
  world.load_scene_now("PlayerSelection");
  world.frames(1);
  std::vector<float> fills;
  for (int i = 0; i < 4; ++i) {
    pb::Object* output = find("Output", find("WeaponShowcase" + std::to_string(i)));
    ASSERT_NE(output, nullptr);
    fills.push_back(output->transform().find("Bar")->object().get<pb::Image>()->fill_amount());
  }
  // Splatter 48, Hornet 72, Thumper 40, Marksman 60 a second: only the most is full.
  EXPECT_FLOAT_EQ(fills[1], 1.0f);
  // Beyond the full bar just the order is checked, 60 above 48 above 40, so the scale of the bars
  // may change without breaking this test.
  EXPECT_LT(fills[3], 1.0f);
  EXPECT_GT(fills[3], fills[0]);
  EXPECT_GT(fills[0], fills[2]);
}

TEST_F(ScreenValuesTest, TheArenaPlayedIsTheLevelSelectedAndTheSubtitleSaysWhatIsOpen) {
  struct Case {
    bool locking;
    int playable, unlocked;
    int click;  // level clicked after the screen begins; 0 for none
    const char* arena;
    const char* subtitle;
  };
  // Without a click the highest open level is selected: 2 unlocked gives the maze, and 5 unlocked
  // is held to the third arena. With locking off the unlocked count no longer limits what may be
  // clicked, so level 3 opens with 1 unlocked, but the selection still starts at the first. The
  // playable count limits both ways, and the subtitle says "is" for one arena.
  const Case cases[] = {
      {true, 3, 2, 0, "maze", "One level per arena; 2 of 3 arenas are open"},
      {true, 3, 2, 1, "paint_yard", "One level per arena; 2 of 3 arenas are open"},
      {true, 3, 1, 0, "paint_yard", "One level per arena; 1 of 3 arenas is open"},
      {true, 3, 5, 0, "high_ground", "One level per arena; every arena is open"},
      {false, 3, 1, 0, "paint_yard", "One level per arena; every arena is open"},
      {false, 3, 1, 3, "high_ground", "One level per arena; every arena is open"},
      {false, 2, 1, 0, "paint_yard", "One level per arena; 2 of 3 arenas are open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locking ? "locking " : "open ") + std::to_string(c.unlocked) + " click " +
                 std::to_string(c.click));
    kit_settings(c.locking, c.playable);
    // Saves only ever raise the level on disk: start each case from the defaults.
    SaveLoadManager::ResetSavedGame();
    SaveData::Instance->LevelUnlocked = c.unlocked;
    SaveLoadManager::SaveGame();  // the screen's session start reads the file
    // A name that no case expects, so a match below proves that the screen itself wrote the arena.
    GameManager::Instance().ArenaName = "somewhere_else";
    world.load_scene_now("LevelSelection");
    world.frames(2);
    if (c.click > 0) {
      // Searched for below the panel, since a bare number could be the name of some other object.
      pb::Object* level = find(std::to_string(c.click), find("LevelsPanel"));
      ASSERT_NE(level, nullptr);
      EXPECT_TRUE(level->get<pb::Button>()->click());
      world.frames(1);
    }
    EXPECT_EQ(GameManager::Instance().ArenaName, c.arena);
    EXPECT_EQ(text_of("Subtitle"), c.subtitle);
    // The highlight covers its button exactly.
    pb::Object* highlight = find("HighlightState");
    ASSERT_NE(highlight, nullptr);
    ASSERT_TRUE(highlight->active_in_hierarchy());
    const pb::Rect h = highlight->get<pb::UiRect>()->rect();
    // The highlight is a child of the button it marks, so its parent's rectangle is the one to
    // match.
    const pb::Rect b = highlight->parent()->get<pb::UiRect>()->rect();
    EXPECT_EQ(h.min, b.min);
    EXPECT_EQ(h.max, b.max);
  }
}

TEST_F(ScreenValuesTest, TheControlsCardShowsOverTheFirstMatchOnlyAndThePausePanelAlways) {
  const pb::SettingsStore before = pb::settings_store();  // the process's store, put back at the end
  pb::settings_store().load(dir.path());
  // Forces the state of a player who has never seen the card, whatever was loaded.
  pb::settings_store().set_controls_card_seen(false);
  // Looks the card up anew at each use, because loading the scene again replaces its objects.
  auto card = [&](const char* name) { return find(name); };
  world.load_scene_now("gameScene");
  world.frames(2);
  ASSERT_NE(card("ControlsCard"), nullptr);
  EXPECT_TRUE(card("ControlsCard")->active_in_hierarchy()) << "the first match";
  EXPECT_NE(text_of("Keys", card("ControlsCard")).find("Fire  Mouse Left"), std::string::npos);
  // The gamepad lines exist from the start but are not shown until a gamepad is connected, which
  // the next steps do while the card is still up.
  EXPECT_FALSE(find("Gamepad", card("ControlsCard"))->get<pb::Text>()->is_shown());
  input.set_gamepad_connected(true);
  world.frames(1);
  EXPECT_TRUE(find("Gamepad", card("ControlsCard"))->get<pb::Text>()->is_shown());
  world.run_for(13.0);
  EXPECT_FALSE(card("ControlsCard")->active_in_hierarchy()) << "gone after its seconds";

  // The same scene loaded a second time: the seen flag in the settings is what now keeps the card
  // away.
  world.load_scene_now("gameScene");  // the next match
  world.frames(2);
  EXPECT_FALSE(card("ControlsCard")->active_in_hierarchy());
  EXPECT_TRUE(pb::settings_store().current().controls_card_seen);
  // The pause panel lists them every time, gamepad included while one is plugged in.
  find("PauseMenu")->set_active(true);
  world.frames(1);
  EXPECT_TRUE(card("PauseControls")->active_in_hierarchy());
  EXPECT_TRUE(find("Gamepad", card("PauseControls"))->get<pb::Text>()->is_shown());
  input.set_gamepad_connected(false);
  world.frames(1);
  EXPECT_FALSE(find("Gamepad", card("PauseControls"))->get<pb::Text>()->is_shown());
  pb::settings_store() = before;
}

}  // namespace
