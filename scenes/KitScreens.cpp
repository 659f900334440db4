/*
 * Assembles the menu scenes as object trees. Each Build function makes a canvas, adds the kit
 * behaviour that runs the screen, and hands it the scenes it leads to and the labels, panels and
 * bars it works with. Buttons are mostly bound through On, which ties a click to a method of that
 * behaviour, so the behaviour has to exist before its buttons. LevelArenas is the one behaviour
 * defined here: it carries the selected level from GameManager over to the session's arena name.
 */
#include "scenes/KitScreens.h"

#include <algorithm>
#include <string>
#include <vector>

#include "combat/rotateModel.h"
#include "kit/SoundControllerPrefab.h"
#include "kit/Vesk_LevelSelection.h"
#include "kit/Vesk_LoadingScreen.h"
#include "kit/Vesk_MainMenu.h"
#include "kit/Vesk_NotificationManager.h"
#include "kit/Vesk_PlayerSelection.h"
#include "kit/Vesk_SplashDisplay1.h"
#include "kit/Vesk_SplashScreen.h"
#include "kit/Vesk_Settings.h"
#include "match/GameManager.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/NativeServices.h"
#include "progress/SaveData.h"
#include "scenes/Confirm.h"
#include "scenes/MenuHelpers.h"
#include "scenes/Models.h"
#include "scenes/SettingsPanel.h"
#include "scenes/UiStyle.h"

namespace scenes {
namespace {

using namespace scenes::ui;

// The level selection's arenas: level L is played in `files[L - 1]`. The session's arena follows
// the selected level however it was chosen (the screen's start from the progress or a click), and
// the subtitle says how many arenas are open.
class LevelArenas : public pb::Behaviour {
 public:
  // Filled by BuildKitLevelSelection after this behaviour is added, in the same pass as the
  // screen's LevelInfo, so both lists share one order.
  std::vector<std::string> files;
  // May stay null: start() then writes no text, and update() still sets the arena.
  pb::Text* subtitle = nullptr;  // on the screen's canvas

  // Takes the smallest of the arena count, the playable levels and, when levels are locked, the
  // saved progress. With 3 files, 5 playable levels and LevelUnlocked at 1 the subtitle ends "1 of
  // 3 arenas is open". It is written once, so a later change in progress does not show until the
  // screen is built again.
  void start() override {
    const int n = static_cast<int>(files.size());
    int open = std::min(n, Vesk_Settings::GetPlayAbleLevels());
    // Without save data the lock cannot be counted, and the subtitle then goes by the playable
    // levels alone.
    if (Vesk_Settings::GetLevelLockStatus() && SaveData::Instance)
      open = std::min(open, SaveData::Instance->LevelUnlocked);
    // A negative count from the settings or the save would otherwise be printed as it is.
    open = std::max(open, 0);
    if (!subtitle) return;
    if (open >= n)
      subtitle->set_text("One level per arena; every arena is open");
    else
      subtitle->set_text("One level per arena; " + std::to_string(open) + " of " + std::to_string(n) +
                         (open == 1 ? " arenas is open" : " arenas are open"));
  }
  // Polls every frame instead of hooking into the clicks. Level 2 gives files[1], "maze"; a level
  // outside 1 to the file count leaves ArenaName as it was.
  void update() override {
    const int level = GameManager::Instance().CurrentLevel;
    // The range test has to come before the index: level 0 would turn into a huge unsigned number
    // in the cast.
    if (level >= 1 && level <= static_cast<int>(files.size()))
      GameManager::Instance().ArenaName = files[static_cast<std::size_t>(level - 1)];
  }
};

// Pins a widget of fixed size to one point of its parent by using the same point for both anchors.
// Offsets grow to the right and upwards, so from the bottom right corner {1, 0} an offset of
// {-140, 45} leads back into the screen.
Place Corner(glm::vec2 anchor, glm::vec2 offset, glm::vec2 size) { return {anchor, anchor, offset, size}; }

// -- Kit main menu pieces --------------------------------------------------------------------

pb::Object* ConsentPanel(pb::World& w, Vesk_MainMenu* menu) {
  // The consent card gets a canvas of its own, but what the caller receives is the dimmer under
  // it. Switching that one object shows or hides shade and card together, while the canvas stays
  // active.
  pb::Object* canvas = w.create_object("ConsentCanvas");
  // Higher than the settings canvas at 250, so the consent question covers an open settings panel
  // as well.
  canvas->add<pb::Canvas>()->sort_order = 300;
  canvas->add<pb::UiRect>();
  pb::Image* dim = Box(w, "PrivacyScreen", &canvas->transform(), {}, {0.0f, 0.0f, 0.0f, 0.7f});
  // Replaces the empty place given to Box, so the shade covers the whole canvas whatever its size.
  dim->object().get<pb::UiRect>()->stretch_to_parent();
  pb::Object* card = Card(w, "ConsentCard", &dim->transform(), At({0.0f, 0.0f}, {900.0f, 380.0f}));
  pb::Transform* t = &card->transform();
  Label(w, "Title", t, At({0.0f, 130.0f}, {700.0f, 56.0f}), 44.0f, "<b>YOUR PRIVACY</b>");
  Label(w, "Message", t, At({0.0f, 30.0f}, {840.0f, 120.0f}), 23.0f,
        "Adverts keep the game free. With your consent they can be\nchosen to suit you. Read how we use data in "
        "our privacy policy.",
        kMuted);
  pb::Button* policy = ActionButton(w, "OpenPrivacyURL", t, At({-150.0f, -120.0f}, {260.0f, 60.0f}), "PRIVACY POLICY",
                                    ButtonStyle::Quiet, 22.0f);
  // The menu pointer is bound here, so the menu has to be created before this panel.
  On(policy, menu, [](Vesk_MainMenu& m) { m.OpenPrivacyURL(); });
  pb::Button* agree = ActionButton(w, "IAgree", t, At({150.0f, -120.0f}, {260.0f, 60.0f}), "I AGREE");
  On(agree, menu, [](Vesk_MainMenu& m) { m.IAgree(); });
  // The menu shows the panel when no consent choice was ever recorded.
  dim->object().set_active(false);
  return &dim->object();
}

}  // namespace

// -- Kit splash ------------------------------------------------------------------------------

void BuildKitSplash(pb::World& w) {
  // Screen also brings in the sound controller; the number is the seed handed on to ScreenCanvas.
  pb::Object* canvas = Screen(w, "KitSplashCanvas", 17);
  pb::Transform* c = &canvas->transform();
  pb::Object* logo = Widget(w, "SplashDisplay", c, At({0.0f, 40.0f}, {1100.0f, 140.0f}));
  // Sits on the logo widget, and the title is a child of that widget, so moving or scaling the
  // logo takes the title along. The tagline and the status hang on the canvas and stay put.
  logo->add<Vesk_SplashDisplay1>();
  Label(w, "Title", &logo->transform(), At({0.0f, 20.0f}, {1100.0f, 130.0f}), 110.0f,
        "<b>PAINTBALL <color=#FA851A>ARENA</color></b>");
  Label(w, "Tagline", c, At({0.0f, -60.0f}, {1000.0f, 36.0f}), 28.0f, "Six bots. One yard. Bring paint.", kMuted);
  Label(w, "Status", c, At({0.0f, -200.0f}, {600.0f, 30.0f}), 22.0f, "Getting the yard ready...", kText);

  auto* splash = w.create_object("Vesk_SplashScreen")->add<Vesk_SplashScreen>();
  splash->waitDuration = 2.0f;
  splash->NextScene = Scenes::MainMenu;

  auto* reminders = w.create_object("Vesk_NotificationManager")->add<Vesk_NotificationManager>();
  // 86,400 seconds, one day, in step with the daily repeat interval set next.
  reminders->Time = 24 * 60 * 60;
  reminders->Interval = pb::RepeatInterval::Day;
  reminders->Title = "Paintball Arena";
  reminders->Message = {"The bots are repainting the yard. Come and stop them!",
                        "Your marker is loaded. Six bots are waiting.",
                        "A new day, a new match: can you be the last one standing?"};
}

// -- Kit main menu ---------------------------------------------------------------------------

void BuildKitMainMenu(pb::World& w) {
  pb::Object* canvas = Screen(w, "KitMainMenuCanvas", 5);
  pb::Transform* c = &canvas->transform();
  pb::Object* root = w.create_object("Vesk_MainMenu");
  // Made ahead of the widgets because the button bindings below need this pointer. Its two panels
  // are filled in at the very end, once they are built.
  auto* menu = root->add<Vesk_MainMenu>();
  menu->NextScene = Scenes::LevelSelection;
  menu->EnableLoadingScreen = true;
  menu->EnableSurvivalMode = true;
  // A quick match goes straight to the game scene, past the level and mode screens, which is why
  // its button has to set the mode and the player itself.
  menu->SurvivalModeScene = Scenes::gameScene;
  menu->ShareMessage = "Six bots, one yard, all the paint you can carry.";

  Label(w, "Title", c, Corner({0.5f, 1.0f}, {0.0f, -150.0f}, {1100.0f, 110.0f}), 92.0f,
        "<b>PAINTBALL <color=#FA851A>ARENA</color></b>");
  Label(w, "Tagline", c, Corner({0.5f, 1.0f}, {0.0f, -262.0f}, {1000.0f, 34.0f}), 26.0f,
        "Six bots. One yard. Bring paint.", kMuted);
  CoinBadge(w, c);

  pb::Button* play = ActionButton(w, "PlayLevelsMode", c, At({-220.0f, -40.0f}, {400.0f, 90.0f}), "PLAY",
                                  ButtonStyle::Primary, 40.0f);
  On(play, menu, [](Vesk_MainMenu& m) { m.PlayLevelsMode(); });
  pb::Button* quick = ActionButton(w, "PlaySurvivalMode", c, At({220.0f, -40.0f}, {400.0f, 90.0f}), "QUICK MATCH",
                                   ButtonStyle::Secondary, 36.0f);
  // A quick match is a free-for-all with the starting gun.
  On(quick, menu, [](Vesk_MainMenu& m) {
    // Once the menu has raised StartLoadNextScene, a late click must not change the mode or player
    // of a match that is already on its way. PlaySurvivalMode is called in either case.
    if (!m.StartLoadNextScene) {
      // Written before PlaySurvivalMode, so the session is ready by the time the menu starts to
      // change scenes.
      GameManager::Instance().currentmode = GameModes::FFA;
      GameManager::Instance().CurrentPlayer = 0;
    }
    m.PlaySurvivalMode();
  });
  Label(w, "PlayHint", c, At({-220.0f, -105.0f}, {400.0f, 26.0f}), 19.0f, "Pick the arena, the mode and your marker", kMuted);
  Label(w, "QuickHint", c, At({220.0f, -105.0f}, {400.0f, 26.0f}), 19.0f, "Straight into a free-for-all", kMuted);

  struct Small {
    const char* name;
    const char* caption;
    // Lets one loop bind the whole row; an operation listed here has to be a void method of the
    // menu without parameters.
    void (Vesk_MainMenu::*op)();
  };
  const Small small[] = {{"ShareGame", "SHARE", &Vesk_MainMenu::ShareGame},
                         {"RateGame", "RATE US", &Vesk_MainMenu::RateGame},
                         {"OpenMoreGames", "MORE GAMES", &Vesk_MainMenu::OpenMoreGames},
                         {"PrivacyDialogue", "PRIVACY", &Vesk_MainMenu::PrivacyDialogue},
                         {"OpenSettingsScreen", "SETTINGS", &Vesk_MainMenu::OpenSettingsScreen}};
  // The bound and the centre index 2 below both follow from the five entries in the table; adding
  // an entry means changing both.
  for (int i = 0; i < 5; ++i) {
    // Gives -400, -200, 0, 200 and 400. At 184 wide, the buttons keep a gap of 16.
    const float x = (static_cast<float>(i) - 2.0f) * 200.0f;
    pb::Button* b = ActionButton(w, small[i].name, c, At({x, -200.0f}, {184.0f, 48.0f}), small[i].caption,
                                 ButtonStyle::Quiet, 20.0f);
    // Copied out of the table because the callback runs long after this function, and its local
    // array, are gone.
    auto op = small[i].op;
    On(b, menu, [op](Vesk_MainMenu& m) { (m.*op)(); });
  }
  pb::Button* exit = ActionButton(w, "ExitGame", c, Corner({0.0f, 1.0f}, {93.0f, -55.0f}, {130.0f, 50.0f}), "QUIT",
                                  ButtonStyle::Quiet, 22.0f);
  // Quitting is asked first; the menu's own quit runs on "Quit".
  On(exit, menu, [](Vesk_MainMenu& m) {
    // The click only opens the question, so the menu's press handling is run here and not left to
    // ExitGame, which may never follow.
    m.ButtonPressed();
    // The answer comes later, when the menu may already be destroyed. The handle then gives null
    // and the quit is dropped, where a raw pointer would dangle.
    pb::Handle<Vesk_MainMenu> asker(&m);
    AskToQuit([asker] {
      if (Vesk_MainMenu* still = asker.get()) still->ExitGame();
    });
  });
  // Hidden where the platform offers no way to quit, since the question would then lead nowhere.
  exit->object().set_active(pb::app_quit().available());
  pb::Button* replays = ActionButton(w, "OpenReplays", c, Corner({0.0f, 1.0f}, {260.0f, -55.0f}, {170.0f, 50.0f}),
                                     "REPLAYS", ButtonStyle::Quiet, 22.0f);
  // Goes round the menu behaviour and loads the scene directly. The world is captured by
  // reference, so it has to outlive the button.
  replays->add_on_click([&w] { w.load_scene("Replays"); });
  pb::Button* reset = ActionButton(w, "AskResetGame", c, Corner({1.0f, 0.0f}, {-140.0f, 45.0f}, {240.0f, 44.0f}),
                                   "RESET PROGRESS", ButtonStyle::Quiet, 18.0f);
  On(reset, menu, [](Vesk_MainMenu& m) { m.AskResetGame(); });
  Label(w, "Footer", c, Corner({0.5f, 0.0f}, {0.0f, 26.0f}, {1100.0f, 24.0f}), 17.0f,
        "Mouse, keyboard (arrows, Enter, Esc) or gamepad", kMuted);

  // The settings panel above the menu, and the consent panel above everything of the menu.
  pb::Object* over = w.create_object("SettingsCanvas");
  // Between the menu's own canvas and the consent canvas at 300.
  over->add<pb::Canvas>()->sort_order = 250;
  over->add<pb::UiRect>();
  pb::Object* panel = BuildSettingsPanel(w, &over->transform());
  // The panel is built without knowing the menu, so its close button is looked up by name, first
  // the card and then the button in it. If either name changes in the settings panel, the binding
  // is skipped without an error.
  if (pb::Transform* close = panel->transform().find("SettingsCard")) {
    if (pb::Transform* done = close->find("CloseSettingsScreen"))
      On(done->object().get<pb::Button>(), menu, [](Vesk_MainMenu& m) { m.CloseSettingsScreen(); });
  }
  // The menu opens and closes these through its own methods, so both have to be set before the
  // first click on SETTINGS or PRIVACY.
  menu->SettingsScreen = panel;
  menu->PrivacyScreen = ConsentPanel(w, menu);
}

// -- Kit loading screen ----------------------------------------------------------------------

void BuildKitLoadingScreen(pb::World& w) {
  pb::Object* canvas = Screen(w, "KitLoadingCanvas", 9);
  pb::Transform* c = &canvas->transform();
  Label(w, "Title", c, At({0.0f, 60.0f}, {1000.0f, 80.0f}), 64.0f, "<b>LOADING</b>");
  Label(w, "Tip", c, At({0.0f, -10.0f}, {1000.0f, 30.0f}), 22.0f,
        "Tip: bots heal at their roaming points. Catch them on the way.", kMuted);
  Box(w, "Track", c, At({0.0f, -90.0f}, {560.0f, 14.0f}), {1.0f, 1.0f, 1.0f, 0.12f});
  // Same place and size as the track, so the track shows through wherever the bar is not yet
  // filled.
  pb::Image* bar = Box(w, "LoadingBar", c, At({0.0f, -90.0f}, {560.0f, 14.0f}), kOrange);
  bar->fill_method = pb::FillMethod::Horizontal;
  // Starts empty, so no full bar flashes up before loading has made progress.
  bar->set_fill_amount(0.0f);
  auto* loading = w.create_object("Vesk_LoadingScreen")->add<Vesk_LoadingScreen>();
  loading->DelayTime = 0.3f;
  loading->LoadingBar = bar;
}

// -- Kit level selection ---------------------------------------------------------------------

void BuildKitLevelSelection(pb::World& w) {
  pb::Object* canvas = Screen(w, "KitLevelSelectionCanvas", 13);
  pb::Transform* c = &canvas->transform();
  Title(w, c, "CHOOSE THE ARENA", "One level per arena");
  CoinBadge(w, c);
  pb::Object* screen_object = w.create_object("Vesk_LevelSelection");
  auto* screen = screen_object->add<Vesk_LevelSelection>();
  // Shares the object with the kit screen, so the two are created and destroyed together.
  auto* arena_choice = screen_object->add<LevelArenas>();
  // Found by the name that Title gives the label; if it is missing, the arenas still work and only
  // the count is not shown.
  if (pb::Transform* subtitle = c->find("Subtitle")) arena_choice->subtitle = subtitle->object().get<pb::Text>();
  screen->PreviousScene = Scenes::MainMenu;
  screen->NextScene = Scenes::ModSelection;
  screen->EnableLevelInfo = true;
  screen->EnableDynamicLabels = true;

  struct Arena {
    const char* file;  // assets/arenas/<file>.json
    const char* name;
    const char* description;
  };
  // One level per arena; choosing a level chooses the arena the match is played in.
  const Arena arenas[] = {
      {"paint_yard", "PAINT YARD", "Paint Yard: crates, low walls and a tower in a fenced yard. Six bots roam it."},
      {"maze", "PAINT MAZE", "Paint Maze: narrow lanes between high walls. Every corner hides someone."},
      {"high_ground", "HIGH GROUND", "High Ground: a deck and two ledges up ramps. Take the heights, or keep off them."},
  };
  // Taken from the table, so a new arena needs just one more row there; button, description and
  // file follow from it.
  const int n = static_cast<int>(std::size(arenas));
  pb::Object* panel = Widget(w, "LevelsPanel", c, At({0.0f, 40.0f}, {1100.0f, 260.0f}));
  for (int i = 0; i < n; ++i) {
    // Centres the row for whatever count: three arenas land at -300, 0 and 300 with gaps of 40.
    // They span 860 of the panel's 1100 units; a fourth would bring the row to 1160, wider than
    // the panel.
    const float x = (static_cast<float>(i) - static_cast<float>(n - 1) * 0.5f) * 300.0f;
    // Name and caption are placeholders at this point. The buttons' order under the panel is the
    // level order, so it must match the table.
    pb::Button* b = ActionButton(w, "Level", &panel->transform(), At({x, 0.0f}, {260.0f, 220.0f}), "", ButtonStyle::Quiet, 80.0f);
    // The first label is the level's number (set by the screen); the arena's name sits under it.
    Label(w, "ArenaName", &b->transform(), {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 18.0f}, {240.0f, 30.0f}}, 24.0f,
          std::string("<b>") + arenas[i].name + "</b>", kGold);
    screen->LevelInfo.emplace_back(arenas[i].description);
    // Pushed in the same turn as the description, which keeps level, text and arena file in line.
    arena_choice->files.emplace_back(arenas[i].file);
  }
  // Only 28 percent opaque, so that what lies under the highlight stays readable.
  pb::Image* highlight = Box(w, "HighlightState", c, {}, {kGold.r, kGold.g, kGold.b, 0.28f});
  highlight->object().get<pb::UiRect>()->stretch_to_parent();
  screen->LevelsPanel = panel;
  screen->HighlightState = &highlight->object();
  pb::Object* info = Card(w, "InfoPanel", c, At({0.0f, -150.0f}, {900.0f, 80.0f}));
  screen->InfoPanel = info;
  screen->InfoText = Label(w, "InfoText", &info->transform(), At({0.0f, 0.0f}, {860.0f, 60.0f}), 22.0f, "", kText);

  pb::Button* back = ActionButton(w, "BackButton", c, Corner({0.0f, 0.0f}, {140.0f, 82.0f}, {200.0f, 64.0f}), "BACK",
                                  ButtonStyle::Quiet);
  back->cancel = true;
  On(back, screen, [](Vesk_LevelSelection& s) { s.BackButton(); });
  pb::Button* next = ActionButton(w, "NextButton", c, Corner({1.0f, 0.0f}, {-170.0f, 82.0f}, {260.0f, 64.0f}), "NEXT  >");
  On(next, screen, [](Vesk_LevelSelection& s) { s.NextButton(); });
}

// -- Kit character selection -----------------------------------------------------------------

void BuildKitCharacterSelection(pb::World& w) {
  // This screen builds its own canvas over a 3D view and does not call Screen, so it has to bring
  // in the sound controller itself.
  w.instantiate(kit::MakeSoundControllerPrefab());
  auto* screen = w.create_object("Vesk_PlayerSelection")->add<Vesk_PlayerSelection>();
  screen->PreviousScene = Scenes::MainMenu;
  // Both ways out lead to the main menu: CHOOSE returns there just as BACK does.
  screen->NextScene = Scenes::MainMenu;

  pb::Object* eye = w.create_object("ShowcaseCamera");
  eye->transform().set_position({0.0f, 1.3f, -7.0f});
  eye->add<pb::Camera>()->fov_degrees = 40.0f;
  pb::Object* stand = w.create_object("Stand");
  // Left of the camera's axis, which leaves the right half of the view to the player card.
  stand->transform().set_position({-1.0f, 0.55f, 0.0f});
  pb::Object* plinth = w.create_object("Plinth", &stand->transform());
  plinth->add<pb::MeshRenderer>(pb::Primitive::Disc, glm::vec4(0.16f, 0.19f, 0.25f, 1.0f), glm::vec3(1.3f, 1.0f, 1.3f));
  // The figures get the same local height of -0.45, so they stand level with the disc.
  plinth->transform().set_local_position({0.0f, -0.45f, 0.0f});

  pb::Object* canvas = w.create_object("CharacterSelectionCanvas");
  canvas->add<pb::Canvas>();
  canvas->add<pb::UiRect>();
  pb::Transform* c = &canvas->transform();
  Box(w, "TopShade", c, Corner({0.5f, 1.0f}, {0.0f, 0.0f}, {2000.0f, 168.0f}), {0.05f, 0.07f, 0.1f, 0.85f});
  Box(w, "BottomShade", c, Corner({0.5f, 0.0f}, {0.0f, 0.0f}, {2000.0f, 130.0f}), {0.05f, 0.07f, 0.1f, 0.85f});
  Title(w, c, "CHOOSE YOUR PLAYER", "Browse with the arrows; some open at a level, others are bought with coins");

  struct Sample {
    const char* name;
    glm::vec4 colour;
    std::vector<std::int32_t> attributes;  // speed, accuracy, armour
    ItemPurchaseTypes type;
    int price;
    int level;
  };
  // A price counts only for VirtualItem and a level only for LevelBased; the field that does not
  // apply is 0.
  const Sample roster[] = {
      {"ROOKIE", {0.98f, 0.52f, 0.10f, 1.0f}, {55, 50, 45}, ItemPurchaseTypes::None, 0, 0},
      {"SPRINTER", {0.10f, 0.70f, 0.72f, 1.0f}, {90, 45, 30}, ItemPurchaseTypes::LevelBased, 0, 3},
      {"TANK", {0.55f, 0.90f, 0.20f, 1.0f}, {30, 55, 95}, ItemPurchaseTypes::VirtualItem, 800, 0},
      {"MARKSMAN", {0.90f, 0.18f, 0.55f, 1.0f}, {50, 95, 40}, ItemPurchaseTypes::VirtualItem, 1200, 0},
  };
  // A reference into the screen, so each assignment below lands there directly. From here on the
  // name hides the namespace scenes::ui, whose helpers are still found unqualified.
  auto& ui = screen->SelectionUI;
  pb::Object* card = Card(w, "PlayerCard", c, At({330.0f, -10.0f}, {420.0f, 390.0f}));
  pb::Transform* t = &card->transform();
  ui.PlayerName = Label(w, "PlayerName", t, At({0.0f, 150.0f}, {380.0f, 56.0f}), 44.0f, "");
  const char* captions[] = {"SPEED", "ACCURACY", "ARMOUR"};
  const Colour colours[] = {kOrange, kTeal, kMagenta};
  for (int i = 0; i < 3; ++i) {
    // Rows sit at 85, 30 and -25. The order of the captions has to match the order of the numbers
    // in Sample::attributes.
    pb::Text* value = StatBar(w, t, std::string("Attribute") + std::to_string(i), {0.0f, 85.0f - 55.0f * static_cast<float>(i)},
                              340.0f, captions[i], 0.0f, "", colours[i]);
    pb::Object* row = value->object().parent();
    // StatBar returns the value's label, so the fill image is reached through their common parent
    // row.
    pb::Transform* bar = row ? row->transform().find("Bar") : nullptr;
    // A missing bar is stored as null, not left out, so index 2 still means armour.
    ui.AtrributeFillBars.emplace_back(bar ? bar->object().get<pb::Image>() : nullptr);
  }
  pb::Image* locked = Box(w, "PlayerInfoObject", t, At({0.0f, -95.0f}, {380.0f, 70.0f}), {0.75f, 0.12f, 0.16f, 0.9f});
  ui.PlayerInfoObject = &locked->object();
  ui.PlayerInfoText = Label(w, "PlayerInfoText", &locked->transform(), At({0.0f, 0.0f}, {360.0f, 60.0f}), 20.0f, "");
  pb::Button* buy = ActionButton(w, "PurchasePlayer", t, At({0.0f, -160.0f}, {260.0f, 54.0f}), "", ButtonStyle::Primary, 24.0f);
  ui.PurchaseButton = buy;
  // The button's own caption, created empty above, doubles as the price label.
  ui.PurchaseAmount = buy->object().get_in_children<pb::Text>();
  On(buy, screen, [](Vesk_PlayerSelection& s) { s.PurchasePlayer(); });
  ui.CoinsAmount = CoinBadge(w, c);

  // Hands each character the next gun model: 0 for ROOKIE up to 3 for MARKSMAN.
  int gun_index = 0;
  for (const Sample& s : roster) {
    Vesk_PlayerSelection::PlayerAttributes p;
    p.PlayerName = s.name;
    p.Attributes = s.attributes;
    p.PurchaseType = s.type;
    p.VirtualItemPrice = s.price;
    p.LevelRequired = s.level;
    // SPRINTER reads "Opens at level 3", TANK "Locked: buy for 800 coins".
    p.PlayerInfo = s.type == ItemPurchaseTypes::LevelBased ? "Opens at level " + std::to_string(s.level)
                                                           : "Locked: buy for " + std::to_string(s.price) + " coins";
    // A player in the game's own figure, jersey in the character's colour, holding a marker.
    pb::Object* model = w.create_object(s.name, &stand->transform());
    // All the figures share this one spot and are left active here; showing one at a time is up to
    // the screen, through PlayerObject.
    model->transform().set_local_position({0.0f, -0.45f, 0.0f});
    FigureColours look;
    look.jersey = s.colour;
    BuildFigure(w, &model->transform(), look, glm::vec3(0.0f));
    // A child of the figure, so the marker turns with it.
    pb::Object* gun = BuildGunModel(w, gun_index++, &model->transform());
    gun->transform().set_local_position({0.0f, 0.95f, 0.5f});
    // Put on the figure and not on the stand, so the plinth stays still.
    model->add<rotateModel>()->RotationSpeed = 30.0f;
    p.PlayerObject = model;
    // Moves the entry into the list, so p must not be read afterwards. Browsing order is roster
    // order.
    screen->Players.push_back(std::move(p));
  }

  // The arrows at -560 and 40 frame the figure, which stands left of the centre.
  pb::Button* prev = ActionButton(w, "SelectPrevious", c, At({-560.0f, 20.0f}, {70.0f, 110.0f}), "<", ButtonStyle::Quiet, 44.0f);
  On(prev, screen, [](Vesk_PlayerSelection& s) { s.SelectPrevious(); });
  ui.PreviousPlayer = prev;
  pb::Button* next = ActionButton(w, "SelectNext", c, At({40.0f, 20.0f}, {70.0f, 110.0f}), ">", ButtonStyle::Quiet, 44.0f);
  On(next, screen, [](Vesk_PlayerSelection& s) { s.SelectNext(); });
  ui.NextPlayer = next;
  pb::Button* back = ActionButton(w, "BackButton", c, Corner({0.0f, 0.0f}, {140.0f, 72.0f}, {200.0f, 64.0f}), "BACK",
                                  ButtonStyle::Quiet);
  back->cancel = true;
  On(back, screen, [](Vesk_PlayerSelection& s) { s.BackButton(); });
  pb::Button* play = ActionButton(w, "NextButton", c, Corner({1.0f, 0.0f}, {-170.0f, 72.0f}, {260.0f, 64.0f}), "CHOOSE  >");
  On(play, screen, [](Vesk_PlayerSelection& s) { s.NextButton(); });
  ui.PlayLevel = play;
}

}  // namespace scenes
