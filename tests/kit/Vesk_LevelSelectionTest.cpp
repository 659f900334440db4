// Kit level selection: which levels open, the starting level, the highlight, the labels.
#include <gtest/gtest.h>

#include "kit/KitFixture.h"
#include "kit/Vesk_LevelSelection.h"
#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"

namespace {

class VeskLevelSelectionTest : public test::KitFixture {
 protected:
  /// A screen with `buttons` level buttons (named "Level", each with a label) under a panel.
  void open(bool locking, int playable, int unlocked, int buttons, bool labels = true) {
    // The JSON is joined by hand, so the flag has to be written as the words true or false; a bool
    // sent through to_string would give 1 or 0.
    set_settings(std::string(R"({"type": "Vesk_Settings", "fadeDuration": 0.5, "enableLevelLocking": )") +
                 (locking ? "true" : "false") + ", \"PlayableLevels\": " + std::to_string(playable) + "}");
    // The parameters are copied because the world keeps this builder after open returns, when
    // references to them would dangle. Calling open again registers a builder with the new values.
    world.register_scene("Levels", [=, this](pb::World& w) {
      pb::Object* root = w.create_object("LevelScreen");
      root->add<pb::Canvas>();
      root->add<pb::UiRect>();
      pb::Object* panel = pb::ui::make_widget(w, "LevelsPanel", &root->transform());
      for (int i = 0; i < buttons; ++i) {
        pb::Object* b = pb::ui::make_widget(w, "Level", &panel->transform());
        b->get<pb::UiRect>()->size_delta = {120.0f, 90.0f};
        b->add<pb::Button>();
        // The placeholder makes a label the screen never wrote easy to tell from a numbered one.
        pb::ui::make_widget(w, "Label", &b->transform())->add<pb::Text>()->text = "?";
      }
      pb::Object* highlight = pb::ui::make_widget(w, "Highlight", &root->transform());
      pb::Object* info = pb::ui::make_widget(w, "Info", &root->transform());
      screen = root->add<Vesk_LevelSelection>();
      screen->LevelsPanel = panel;
      screen->HighlightState = highlight;
      screen->InfoPanel = info;
      screen->InfoText = pb::ui::make_widget(w, "InfoText", &info->transform())->add<pb::Text>();
      for (int i = 1; i <= buttons; ++i) screen->LevelInfo.push_back("Arena " + std::to_string(i));
      screen->EnableDynamicLabels = labels;
      screen->EnableLevelInfo = true;
    });
    // The fixture leaves SaveData::Instance null, so the game must be initialised before the next
    // line uses it. The unlocked level is then set before the scene loads, because the screen
    // works out its open levels on starting.
    GameManager::Instance().InitializeGame();
    SaveData::Instance->LevelUnlocked = unlocked;
    world.load_scene_now("Levels");
    world.frames(1);
  }
  // Levels count from 1 and the list from 0. A level outside the list throws instead of reading
  // past the end.
  pb::Button& button(int level) { return *screen->LevelButtons.at(static_cast<std::size_t>(level - 1)); }
  pb::Text& label(int level) { return *button(level).object().get_in_children<pb::Text>(true); }
  // One character per button in list order, 'o' for open and '-' for closed, so a failed
  // comparison shows the whole row.
  std::string open_levels() {
    std::string s;
    for (std::size_t i = 0; i < screen->LevelButtons.size(); ++i) s += screen->LevelButtons[i]->interactable ? 'o' : '-';
    return s;
  }

  Vesk_LevelSelection* screen = nullptr;
};

TEST_F(VeskLevelSelectionTest, LockingTables) {
  struct Case {
    bool locking;
    int playable, unlocked, buttons;
    const char* open;
    int selected;
  };
  // With locking on, the smaller of playable and unlocked decides: 10 and 3 open three levels, 10
  // and 15 open ten, and the last open one is selected. With locking off, all playable levels
  // open, unlocked is ignored and level 1 is selected.
  const Case cases[] = {
      {true, 10, 3, 12, "ooo---------", 3},
      {true, 10, 15, 12, "oooooooooo--", 10},
      {false, 5, 1, 8, "ooooo---", 1},
      {false, 5, 7, 8, "ooooo---", 1},
  };
  for (const auto& c : cases) {
    open(c.locking, c.playable, c.unlocked, c.buttons);
    EXPECT_EQ(open_levels(), c.open) << c.locking << " " << c.unlocked;
    EXPECT_EQ(GameManager::Instance().CurrentLevel, c.selected);
    EXPECT_EQ(screen->InfoText->text, "Arena " + std::to_string(c.selected));
    for (int level = 1; level <= c.buttons; ++level) {
      // The buttons were all created as "Level", so these names show that the screen renamed them.
      EXPECT_EQ(button(level).object().name(), std::to_string(level));
      EXPECT_EQ(label(level).enabled, c.open[level - 1] == 'o') << level;
      if (c.open[level - 1] == 'o') {
        // Checked for open levels only, since a closed level's label is hidden and its text does
        // not matter.
        EXPECT_EQ(label(level).text, std::to_string(level));
      }
    }
    // The highlight is moved by making it a child of the selected button.
    EXPECT_EQ(screen->HighlightState->parent(), &button(c.selected).object());
  }
}

TEST_F(VeskLevelSelectionTest, WithoutDynamicLabelsEveryLabelIsHidden) {
  open(false, 5, 1, 8, false);
  for (int level = 1; level <= 8; ++level) EXPECT_FALSE(label(level).enabled) << level;
}

TEST_F(VeskLevelSelectionTest, TappingAnOpenLevelSelectsItAndAClosedOneCannotBeTapped) {
  open(true, 10, 3, 6);
  EXPECT_TRUE(button(2).click());
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 2);
  EXPECT_EQ(screen->HighlightState->parent(), &button(2).object());
  // Locking on: the highlight takes the button's size.
  EXPECT_EQ(screen->HighlightState->get<pb::UiRect>()->size_delta, glm::vec2(120.0f, 90.0f));
  // A refused click returns false, and the selection made on level 2 must survive it.
  EXPECT_FALSE(button(5).click());
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 2);
}

TEST_F(VeskLevelSelectionTest, TwoQuickTapsOnPlayStartOneSceneChange) {
  open(false, 1, 1, 1);
  screen->NextScene = Scenes::ModSelection;
  // The recording fade notes the requested scene without changing to it, so the screen is still
  // there to receive the second tap and the Back press, and both must be ignored.
  screen->NextButton();
  screen->NextButton();
  screen->BackButton();
  EXPECT_EQ(fade.scenes(), std::vector<std::string>{"ModSelection"});
  EXPECT_EQ(GameManager::Instance().SessionStartScene, Scenes::SplashScreen);
}

TEST_F(VeskLevelSelectionTest, TooFewDescriptionsAreReportedOnce) {
  open(false, 3, 1, 3);
  // Shortened after the screen has started with a full list, which leaves levels 2 and 3 without a
  // description.
  screen->LevelInfo.resize(1);
  pb::LogCapture log;
  button(2).click();
  button(3).click();
  // The text must be emptied, or the panel would go on describing the level selected before.
  EXPECT_EQ(screen->InfoText->text, "");
  int lines = 0;
  // Each comparison adds 1 or 0, so this counts matching lines. Two clicks lacked a description,
  // but one line is allowed.
  for (const auto& e : log.entries()) lines += e.text.find("LevelInfo has 1 entries") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

}  // namespace
