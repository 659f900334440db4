// What cannot be taken back is asked first: quitting from either main menu and restoring the
// default keys each open a dialog, and only its confirming button acts.
#include <gtest/gtest.h>

#include "platform/input/SettingsStore.h"
#include "platform/services/Dialogs.h"
#include "platform/services/NativeServices.h"
#include "platform/ui/Widgets.h"
#include "scenes/FrontEnd.h"
#include "support/GameWorld.h"

namespace {

class ConfirmationsTest : public test::GameWorldFixture {
 protected:
  ConfirmationsTest() {
    pb::set_dialogs(&dialogs);
    pb::set_app_quit(&quit);
    pb::settings_store().load(dir.path());
    ads.SetUserConsent(true);
  }
  // The globals hold pointers to this fixture's members, so they are cleared here, before those
  // members are destroyed. The front end is global too: without the reset, a test that chose Kit
  // would pass it on to the next one.
  ~ConfirmationsTest() override {
    pb::set_dialogs(nullptr);
    pb::set_app_quit(nullptr);
    scenes::SetFrontEnd(scenes::FrontEnd::Game);
  }
  // The front end is chosen before MainMenu loads, so the scene starts with that choice already in
  // place.
  void menu(scenes::FrontEnd front_end) {
    scenes::SetFrontEnd(front_end);
    world.load_scene_now("MainMenu");
    world.frames(2);
  }
  // Whether the game was asked to end, either way a menu ends it.
  bool quitting() const { return world.quit_requested() || quit.requests > 0; }

  pb::RecordingDialogs dialogs;
  pb::RecordingQuit quit;
};

struct QuitCase {
  const char* name;
  scenes::FrontEnd front_end;
  const char* button;
};

class QuitTest : public ConfirmationsTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitTest, QuitAsksAndEndsTheGameOnlyOnQuit) {
  menu(GetParam().front_end);
  click(GetParam().button);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "Quit Paintball Arena?");
  EXPECT_EQ(dialogs.shown[0].buttons, (std::vector<std::string>{"Quit", "Cancel"}));
  EXPECT_FALSE(quitting()) << "asked, not done";
  dialogs.press("Cancel");
  EXPECT_FALSE(quitting());
  // Cancel closed the first question without quitting, so the button is clicked again to ask a
  // second time.
  click(GetParam().button);
  dialogs.press("Quit");
  EXPECT_TRUE(quitting());
}

// The empty prefix gives names such as QuitTest.QuitAsksAndEndsTheGameOnlyOnQuit/GameMenu.
// GoogleTest needs each case name to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(, QuitTest,
                         ::testing::Values(QuitCase{"GameMenu", scenes::FrontEnd::Game, "Quit"},
                                           QuitCase{"KitMenu", scenes::FrontEnd::Kit, "ExitGame"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ConfirmationsTest, RestoreDefaultsAsksBeforeTheKeysGoBack) {
  menu(scenes::FrontEnd::Kit);
  std::string why;
  // Gives the restore something to undo; with untouched keys the last comparison would pass even
  // if Restore did nothing.
  ASSERT_TRUE(pb::settings_store().rebind(pb::BoundAction::Fire, "Space", why)) << why;
  click("OpenSettingsScreen");
  click("RestoreDefaults");
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "Restore the default keys?");
  EXPECT_EQ(dialogs.shown[0].buttons, (std::vector<std::string>{"Restore", "Cancel"}));
  dialogs.press("Cancel");
  EXPECT_EQ(pb::settings_store().current().key_bindings[static_cast<std::size_t>(pb::BoundAction::Fire)], "Space");
  click("RestoreDefaults");
  dialogs.press("Restore");
  EXPECT_EQ(pb::settings_store().current().key_bindings, pb::default_key_bindings());
}

}  // namespace
