// Every screen, panel and dialog a player can open, checked at three window sizes for text that
// leaves its box or the screen, buttons off the screen or covered, and buttons under the
// advertising banner; and the keyboard focus moving by the buttons' places.
#include <gtest/gtest.h>

#include "match/GameHandler.h"
#include "platform/input/SettingsStore.h"
#include "platform/services/DesktopDialogs.h"
#include "platform/ui/UiNavigation.h"
#include "progress/SaveLoadManager.h"
#include "scenes/FrontEnd.h"
#include "scenes/GameScene.h"
#include "support/GameWorld.h"
#include "support/LayoutCheck.h"

namespace {

// Puts screens, panels and dialogs on show and has test::layout_faults judge each state at three
// window shapes: 16:9, 4:3 and the very wide 64:27. The world is walked once, by scene loads and
// clicks, and check() measures the same state at all the sizes, so a step made for one check is
// the starting point of the next. Further tests turn the checker on layouts broken on purpose, to
// show that it does find faults. The last part is a table of single key presses that move the
// keyboard focus from one button to another.
constexpr glm::vec2 kSizes[] = {{1280.0f, 720.0f}, {800.0f, 600.0f}, {2560.0f, 1080.0f}};

class ScreenLayoutTest : public test::GameWorldFixture {
 protected:
  // The world belongs to the base class, so it is already built when the dialogs take it here.
  ScreenLayoutTest() : desktop_dialogs(world) {
    pb::set_dialogs(&desktop_dialogs);
    desktop_ads.set_world(&world);
    pb::set_advertising(&desktop_ads);
    pb::settings_store().load(dir.path());
    scenes::LoadMatchArena(arena_error);
  }
  // Runs even when a test stops early at an ASSERT, so a kit test cannot leave its front end
  // selected for the next one.
  ~ScreenLayoutTest() override {
    pb::set_dialogs(nullptr);
    scenes::SetFrontEnd(scenes::FrontEnd::Game);
  }

  // Goes straight to a scene without the clicks a player would need. Two frames let its behaviours
  // start and fill in their texts, and the name check catches a screen that at once moves on to
  // another.
  void open(const std::string& scene) {
    world.load_scene_now(scene);
    world.frames(2);
    ASSERT_EQ(world.scene_name(), scene);
  }
  // The layout check of what is shown now, at every size.
  void check(const std::string& what) {
    // One frame lets the last click take effect on the texts and panels before they are measured.
    world.frames(1);
    // The size is handed to the checker and the world is not rebuilt for it. Faults are non-fatal,
    // so one run lists them for all the sizes.
    for (glm::vec2 size : kSizes)
      for (const std::string& fault : test::layout_faults(world, size))
        ADD_FAILURE() << what << " at " << size.x << "x" << size.y << ": " << fault;
  }

  std::string arena_error;
  pb::DesktopDialogs desktop_dialogs;
  pb::DesktopAdvertising desktop_ads;
};

TEST_F(ScreenLayoutTest, TheGamesScreensPanelsAndDialogsFitEveryWindow) {
  open("SplashScreen");
  check("splash");
  open("MainMenu");
  check("main menu");
  click("Quit");
  check("quit dialog");
  click("Cancel");

  open("ModSelection");
  check("mode selection");
  // No mode is chosen, so this click stays on the screen and starts the blinking hint. The check
  // comes one frame later, while the first flash is still showing.
  click("Playgame");
  check("mode selection with its hint");
  // At this balance both store dialogs can be reached: the question for item 0 and the refusal of
  // item 2.
  SaveData::Instance->UserCoins = 1000;
  click("Shop");
  check("store");
  click("QueuePurchaseVirtualItem(0)");
  check("store's purchase question");
  click("Cancel");
  click("QueuePurchaseVirtualItem(2)");
  check("store's refusal");
  click("Ok");
  click("CloseStore");

  // An empty purse brings up the notice on the locked gun. The balance is raised later on the same
  // open screen, once the notice has been measured, so that the purchase goes through.
  SaveData::Instance->UserCoins = 0;
  open("PlayerSelection");
  check("weapon selection");
  click("WeaponShowCase(0)");
  check("a locked gun");
  click("buyPlayer(2)");
  check("not enough coins");
  SaveData::Instance->UserCoins = 1000;
  world.run_for(4.0);
  click("buyPlayer(2)");
  check("a gun bought");
  click("showRewardedAd");
  check("sponsored break");
  click("CloseAd");
  // The match takes a moment to load, and the check one frame after this click measures what is
  // shown meanwhile. The second that follows completes the change of scene.
  click("PlayGame");
  check("loading the match");
  world.run_for(1.0);
  ASSERT_EQ(world.scene_name(), "gameScene");
  world.run_for(6.0);
  check("match");
  click("gamePause");
  check("pause panel");
  click("OpenSettingsScreen");
  check("settings over the match");
  click("CloseSettingsScreen");
  click("gameResume");
  GameHandler::Instance()->gamelose();
  check("end panel");

  // The won panel is taken from a fresh match, since the one before it has already been lost.
  click("gameReplay");
  world.run_for(1.0);
  ASSERT_EQ(world.scene_name(), "gameScene");
  world.run_for(6.0);
  GameHandler::Instance()->gamewin();
  check("end panel, won");

  open("Shop");
  check("paint shop");
  click("OpenStore");
  check("store from the paint shop");
  for (const char* scene : {"TargetRange", "GunShowcase", "BotShowcase"}) {
    open(scene);
    check(scene);
  }
}

TEST_F(ScreenLayoutTest, TheKitsScreensPanelsAndDialogsFitEveryWindow) {
  // Has to come before the first open(), because the same scene names build different screens for
  // the two front ends.
  scenes::SetFrontEnd(scenes::FrontEnd::Kit);
  open("SplashScreen");
  check("kit splash");
  open("MainMenu");
  check("consent panel");
  // The consent panel lies over the kit's main menu at the first visit and has to be answered
  // before the menu itself can be measured.
  click("IAgree");
  check("kit main menu");
  click("OpenSettingsScreen");
  check("settings panel");
  click("Rebind(Fire)");
  // Handed to the store in place of a real key press while the Fire row waits for one. The key is
  // refused, and the refusal text is what the next check measures.
  pb::settings_store().offer_key("W");
  check("settings panel with a refused key");
  pb::settings_store().offer_key("");
  click("RestoreDefaults");
  check("restore keys dialog");
  click("Cancel");
  click("CloseSettingsScreen");
  click("AskResetGame");
  check("reset dialog");
  click("Cancel");
  click("ExitGame");
  check("kit quit dialog");
  click("Cancel");
  open("LoadingScreen");
  check("kit loading screen");
  open("LevelSelection");
  check("level selection");
  // Level buttons are named by their number; the third is High Ground.
  click("3");
  check("level selection, High Ground");
  open("CharacterSelection");
  check("character selection");
}

TEST_F(ScreenLayoutTest, HouseAdvertsKeepClearOfEveryButton) {
  desktop_ads.set_house_ads(true);
  for (const char* scene : {"MainMenu", "ModSelection", "PlayerSelection", "Shop"}) {
    open(scene);
    // Asked for again after each load, so that the banner is up on the screen being measured.
    desktop_ads.ShowBanner();
    check(std::string(scene) + " with the banner");
  }
  scenes::SetFrontEnd(scenes::FrontEnd::Kit);
  open("MainMenu");
  desktop_ads.ShowBanner();
  click("IAgree");
  check("kit main menu with the banner");
  open("LevelSelection");
  desktop_ads.ShowBanner();
  check("level selection with the banner");
  desktop_ads.ShowInterstitial();
  check("interstitial");
}

TEST_F(ScreenLayoutTest, ADeliberatelyLongLabelOnARealScreenFailsTheCheck) {
  open("MainMenu");
  pb::Transform* tagline = world.find("MainMenuCanvas")->transform().find("Tagline");
  ASSERT_NE(tagline, nullptr);
  tagline->object().get<pb::Text>()->text =
      "Six bots. One yard. Bring paint, and bring more paint, and then a little more paint for the way home, "
      "because the bots never run out and neither should you.";  // too long even at the smallest size
  // No frame is run after the text is replaced, so nothing has a chance to write the label again.
  // Exactly one fault at each size also shows that the rest of the menu has none.
  for (glm::vec2 size : kSizes) {
    const auto faults = test::layout_faults(world, size);
    ASSERT_EQ(faults.size(), 1u) << size.x;
    EXPECT_TRUE(faults[0].starts_with("MainMenuCanvas/Tagline: text \"Six bots.")) << faults[0];
  }
}

// The check itself: a label too long for its box, a button half off the screen, one button over
// another, and a button under a banner are each named.
TEST(LayoutCheckTest, NamesTheWidgetOfEachFault) {
  test::TestWorld world;
  pb::Object* canvas = world.create_object("Screen");
  canvas->add<pb::Canvas>();
  canvas->add<pb::UiRect>();
  // Positions are offsets from the middle of the screen with y upwards. At 1280x720 a widget at
  // (0, -300) has its centre at (640 + 0, 360 - 300) = (640, 60), the point named in the banner
  // fault below.
  const auto widget = [&](const char* name, glm::vec2 at, glm::vec2 size) {
    pb::Object* o = pb::ui::make_widget(world, name, &canvas->transform());
    o->get<pb::UiRect>()->anchored_position = at;
    o->get<pb::UiRect>()->size_delta = size;
    return o;
  };
  const auto button = [&](const char* name, glm::vec2 at) {
    pb::Object* o = widget(name, at, {200.0f, 60.0f});
    o->add<pb::Image>();
    o->add<pb::Button>();
    return o;
  };
  // Joined into one string so that the expectations can look for a fault wherever it stands in the
  // list.
  const auto faults = [&] {
    std::string all;
    for (const std::string& f : test::layout_faults(world, {1280.0f, 720.0f})) all += f + "\n";
    return all;
  };
  pb::Object* label = widget("Caption", {0.0f, 200.0f}, {300.0f, 30.0f});
  label->add<pb::Text>()->text = "Short enough";
  button("Fine", {0.0f, 0.0f});
  // The baseline: without it, faults found below might have been there before anything was broken.
  EXPECT_EQ(faults(), "") << "a layout that fits";

  label->get<pb::Text>()->text = "A deliberately long label that no box of three hundred pixels can hold on one line";
  // Its centre falls on the left edge, so of its 200 pixels one half runs from -100 to 0, outside
  // the window.
  button("HalfOff", {-640.0f, -200.0f});
  button("Under", {400.0f, 0.0f});
  // Covers x from 350 to 550 and y from -20 to 40, which takes in the centre of Under at (400, 0).
  // Being made later, it is drawn on top.
  button("Over", {450.0f, 10.0f});
  // A banner drawn over the screen that lets the pointer through still hides what it covers.
  pb::Object* banner = world.create_object("BannerAd");
  // The high sort order keeps the banner above the Screen canvas, even over the button Hidden that
  // is made after it.
  banner->add<pb::Canvas>()->sort_order = 900;
  banner->add<pb::UiRect>();
  banner->add<pb::CanvasGroup>()->blocks_raycasts = false;
  pb::Object* strip = pb::ui::make_widget(world, "Strip", &banner->transform());
  strip->get<pb::UiRect>()->anchored_position = {0.0f, -300.0f};
  // The strip spans y from -332 to -268 and Hidden spans -330 to -270, so the button is wholly
  // covered.
  strip->get<pb::UiRect>()->size_delta = {728.0f, 64.0f};
  strip->add<pb::Image>();
  button("Hidden", {0.0f, -300.0f});
  const std::string found = faults();
  EXPECT_NE(found.find("Screen/Hidden: button is covered at (640, 60) by BannerAd/Strip"), std::string::npos) << found;
  EXPECT_NE(found.find("Screen/Caption: text \"A deliberately long label"), std::string::npos) << found;
  EXPECT_NE(found.find("Screen/HalfOff: button lies off the screen"), std::string::npos) << found;
  EXPECT_NE(found.find("Screen/Under: button is covered at"), std::string::npos) << found;
  EXPECT_NE(found.find("by Screen/Over"), std::string::npos) << found;
  // A sound button must stay out of the list, or the checker would be blaming neighbours of the
  // real faults.
  EXPECT_EQ(found.find("Screen/Fine"), std::string::npos) << found;
}

// Focus moves to the nearest reachable button in the direction pressed.
struct FocusCase {
  // Not always a real scene name: a name starting with Kit selects the kit's front end, and both
  // KitMainMenu and KitSettings load its MainMenu, the latter with the settings panel opened.
  const char* scene;
  const char* from;
  pb::ui::NavKey key;
  const char* to;
};

class FocusTableTest : public test::GameWorldFixture, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FocusTableTest, MovesToTheNearestButtonThatWay) {
  const FocusCase& c = GetParam();
  const std::string scene = c.scene;
  scenes::SetFrontEnd(scene.starts_with("Kit") ? scenes::FrontEnd::Kit : scenes::FrontEnd::Game);
  // Given before the scene loads, so that the consent panel does not lie over the kit menu and put
  // its buttons out of reach.
  pb::advertising().SetUserConsent(true);
  const bool settings = scene == "KitSettings";
  world.load_scene_now(settings || scene == "KitMainMenu" ? "MainMenu" : scene);
  world.frames(2);
  const glm::vec2 screen{1280.0f, 720.0f};
  // Returns a button only if it can be reached now, so the focus never starts on one in a closed
  // or covered panel.
  const auto find = [&](const char* name) -> pb::Button* {
    for (pb::Object* o : world.objects())
      if (o && o->name() == name && o->active_in_hierarchy())
        if (pb::Button* b = o->get<pb::Button>(); b && pb::ui::is_reachable(world, screen, *b)) return b;
    return nullptr;
  };
  if (settings) {
    find("OpenSettingsScreen")->click();
    world.frames(1);
  }
  pb::ui::FocusNavigator nav;
  pb::Button* from = find(c.from);
  ASSERT_NE(from, nullptr) << c.from;
  // Focus is placed by hand, so the outcome depends on this one key press and not on where focus
  // begins on a screen.
  nav.set_focus(from);
  nav.handle(world, screen, c.key);
  pb::Button* to = nav.focused(world, screen);
  ASSERT_NE(to, nullptr);
  EXPECT_EQ(to->object().name(), c.to);
  scenes::SetFrontEnd(scenes::FrontEnd::Game);
}

using pb::ui::NavKey;
// Moves need not be reversible: Down from Shop reaches RateUs, yet Up from share also reaches
// Shop, since the nearest button is worked out from wherever the focus stands.
INSTANTIATE_TEST_SUITE_P(
    , FocusTableTest,
    ::testing::Values(FocusCase{"KitMainMenu", "PlayLevelsMode", NavKey::Right, "PlaySurvivalMode"},
                      FocusCase{"KitMainMenu", "PlaySurvivalMode", NavKey::Left, "PlayLevelsMode"},
                      FocusCase{"KitMainMenu", "PlayLevelsMode", NavKey::Down, "RateGame"},
                      FocusCase{"KitMainMenu", "RateGame", NavKey::Right, "OpenMoreGames"},
                      FocusCase{"KitMainMenu", "OpenSettingsScreen", NavKey::Up, "PlaySurvivalMode"},
                      FocusCase{"MainMenu", "playGame", NavKey::Down, "Shop"},
                      FocusCase{"MainMenu", "Shop", NavKey::Down, "RateUs"},
                      FocusCase{"MainMenu", "share", NavKey::Up, "Shop"},
                      FocusCase{"ModSelection", "SelectMode(1)", NavKey::Right, "SelectMode(2)"},
                      FocusCase{"ModSelection", "SelectMode(2)", NavKey::Down, "Playgame"},
                      FocusCase{"ModSelection", "SelectMode(1)", NavKey::Down, "gotohome"},
                      FocusCase{"ModSelection", "Shop", NavKey::Right, "Playgame"},
                      FocusCase{"KitSettings", "MasterVolumeUp", NavKey::Right, "Rebind(Forward)"},
                      FocusCase{"KitSettings", "MasterVolumeDown", NavKey::Down, "MusicVolumeDown"},
                      FocusCase{"KitSettings", "MasterVolumeUp", NavKey::Down, "MusicVolumeUp"},
                      FocusCase{"KitSettings", "HouseAds", NavKey::Down, "KillCam"}),
    [](const auto& p) {
      // GoogleTest needs unique names made of letters, digits and underscores. The index separates
      // rows with the same start, and other characters are replaced, so
      // ModSelection_SelectMode(1)_8 becomes ModSelection_SelectMode_1__8.
      std::string name = std::string(p.param.scene) + "_" + p.param.from + "_" + std::to_string(p.index);
      std::string out;
      // The cast matters because std::isalnum is undefined for negative values, which a plain char
      // may hold.
      for (char ch : name) out += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return out;
    });

}  // namespace
