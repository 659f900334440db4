/*
 * Builds the object trees of the screens shown before a match and connects them to the components
 * that run them. A build function creates a canvas, adds a controller component on an object of
 * its own, stores pointers to the labels and panels it will change in the controller's fields, and
 * binds buttons to its methods through On. Decisions about play, buying and scene changes are left
 * to those controllers, so what happens here is layout, first visibility and wiring. The store is
 * built by two of the screens and reached through its own instance, and the weapon screen and
 * paint shop share one price list.
 */
#include "scenes/FrontEnd.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "combat/rotateModel.h"
#include "kit/SoundControllerPrefab.h"
#include "kit/Vesk_StoreManager.h"
#include "match/GameManager.h"
#include "platform/core/World.h"
#include "platform/core/WorldLocal.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/NativeServices.h"
#include "progress/SaveData.h"
#include "scenes/Confirm.h"
#include "scenes/MenuHelpers.h"
#include "scenes/Models.h"
#include "scenes/Player.h"
#include "scenes/UiStyle.h"
#include "screens/MainMenu.h"
#include "screens/ModeSelection.h"
#include "screens/PlayerSelection.h"
#include "screens/ProgressSceneLoader.h"
#include "screens/ShopScript.h"
#include "screens/loadingbar.h"
#include "screens/loadingtext.h"
#include "screens/splashScreen.h"

namespace scenes {
namespace {

using namespace scenes::ui;

// The lambda gives the value used where nothing has been set yet. Reads and writes go through
// get() for whichever world is current at that moment, or through in(world) for a named one, so
// one world's choice does not alter another's.
const pb::WorldLocal<FrontEnd> g_front_end{pb::Inherit::ThreadValue, [] { return FrontEnd::Game; }};

// What each gun costs on the weapon screen (the first is the starting gun).
constexpr int kGunPrices[] = {0, 500, 1000, 1500};

// A paint shop price that says "OWNED" once the save record holds the gun, read when the screen
// begins.
class GunPriceLabel : public pb::Behaviour {
 public:
  pb::Text* label = nullptr;  // on this object
  std::size_t gun = 0;        // index in the save record's unlock list
  void start() override {
    const SaveData* save = SaveData::Instance.get();
    // Any failed test leaves the price as it was built. The size test has to come before the
    // lookup: with gun = 3 and a record of three entries, 3 >= 3 returns before the list is
    // indexed past its end.
    if (!label || !save || gun >= save->isPlayerUnlocked.size() || !save->isPlayerUnlocked[gun]) return;
    label->set_text("OWNED");
    label->colour = kLime;
  }
};

pb::Text* StatusLine(pb::World& w, pb::Transform* parent, const std::string& text) {
  return Label(w, "Footer", parent, {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 14.0f}, {1100.0f, 24.0f}}, 17.0f, text, kMuted);
}

// A gun on the showcase stand: the same model the player holds, larger, turning slowly.
pb::Object* ShowcaseGun(pb::World& w, int index, pb::Transform* parent) {
  // The spin is on the holder and the enlargement on the model beneath it, so turning never
  // touches the model's own transform. The holder is what gets returned, and switching it off
  // hides the gun with it.
  pb::Object* holder = w.create_object("Turntable", parent);
  pb::Object* model = BuildGunModel(w, index, &holder->transform());
  model->transform().set_local_scale(glm::vec3(1.7f));
  holder->add<rotateModel>()->RotationSpeed = 35.0f;
  return holder;
}

}  // namespace

void SetFrontEnd(FrontEnd front_end) { g_front_end.get() = front_end; }
void SetFrontEnd(pb::World& world, FrontEnd front_end) { g_front_end.in(world) = front_end; }
FrontEnd CurrentFrontEnd() { return g_front_end.get(); }
bool ParseFrontEnd(std::string_view name, FrontEnd& out) {
  // The match is exact and case-sensitive, so "Game" is refused. On a refusal out keeps its
  // earlier value, which lets a caller fill in a default first.
  if (name == "game") out = FrontEnd::Game;
  else if (name == "kit") out = FrontEnd::Kit;
  else return false;
  return true;
}

// -- The store -------------------------------------------------------------------------------

void BuildStore(pb::World& w) {
  // The panel hangs below this object rather than standing alone in the scene, so that it stays
  // with the store across scene loads and goes when a surplus copy removes itself.
  pb::Object* root = w.create_object("Vesk_StoreManager");
  auto* store = root->add<Vesk_StoreManager>();
  pb::Object* canvas = w.create_object("StoreCanvas", &root->transform());
  canvas->add<pb::Canvas>()->sort_order = 50;
  canvas->add<pb::UiRect>();
  // The empty rectangle is only a placeholder; stretch_to_parent on the next line gives the cover
  // its real extent, the whole canvas.
  pb::Image* cover = Box(w, "StorePanel", &canvas->transform(), {}, {0.0f, 0.0f, 0.0f, 0.6f});
  cover->object().get<pb::UiRect>()->stretch_to_parent();
  // The store gets the cover, not the card inside it, so switching this one object shows or hides
  // the dimming and the card together.
  store->StorePanel = &cover->object();
  // Hidden from the start: a later copy of the store, which removes itself at the end of its
  // first frame, never shows its panel.
  cover->object().set_active(false);
  pb::Object* card = Card(w, "StoreBox", &cover->transform(), At({0.0f, 0.0f}, {900.0f, 470.0f}));
  pb::Transform* box = &card->transform();
  Label(w, "Title", box, At({0.0f, 190.0f}, {800.0f, 56.0f}), 44.0f, "<b>STORE</b>");
  pb::Image* coin = Box(w, "Coin", box, At({-60.0f, 140.0f}, {30.0f, 30.0f}), kGold, "circle");
  (void)coin;
  store->Coins = Label(w, "Coins", box, At({40.0f, 140.0f}, {160.0f, 34.0f}), 30.0f, "0", kGold, pb::TextAlign::Left);

  // One row per item on sale. The name, identifier, currency, price and icon are copied into the
  // store's VirtualItem below; the colour is used for drawing alone.
  struct Item {
    const char* name;
    const char* id;
    CurrencyTypes currency;
    int price;
    const char* icon;
    Colour colour;
  };
  const Item items[] = {
      {"One Hundred Bullets", "onehundred_bullets", CurrencyTypes::Coins, 100, "circle", kOrange},
      {"Paint Refill", "paint_refill", CurrencyTypes::Coins, 250, "circle", kTeal},
      {"Gold Goggles", "gold_goggles", CurrencyTypes::Other, 5, "circle", kGold},
  };
  for (int i = 0; i < 3; ++i) {
    const Item& it = items[i];
    // Centres three columns on the card: i = 0, 1, 2 gives x = -280, 0, 280. With boxes 250 wide
    // that leaves gaps of 30 and a total width of 810 inside the card's 900. A fourth item would
    // need a new offset as well as a new loop limit.
    const float x = (static_cast<float>(i) - 1.0f) * 280.0f;
    // The number in the name is also the item's position in VirtualItems, because entries are
    // appended in loop order. Reordering the table changes both together.
    pb::Image* back = Box(w, std::string("QueuePurchaseVirtualItem(") + std::to_string(i) + ")", box,
                          At({x, -20.0f}, {250.0f, 230.0f}), {0.16f, 0.20f, 0.28f, 1.0f});
    auto* b = back->object().add<pb::Button>();
    b->normal_colour = pb::colours::white;
    b->hover_colour = {1.15f, 1.15f, 1.15f, 1.0f};
    pb::Transform* t = &back->transform();
    pb::Image* icon = Box(w, "Icon", t, At({0.0f, 45.0f}, {90.0f, 90.0f}), it.colour, it.icon);
    (void)icon;
    Label(w, "Name", t, At({0.0f, -30.0f}, {230.0f, 30.0f}), 22.0f, it.name);
    Label(w, "Price", t, At({0.0f, -72.0f}, {230.0f, 34.0f}), 28.0f, std::to_string(it.price),
          it.currency == CurrencyTypes::Coins ? kGold : kMagenta);
    // Unlike the close button, an item's button gets no click handler here. It is handed to the
    // store in ItemButton along with the data it stands for. The struct is moved into the list at
    // the end of the pass, so it must not be read after that.
    VirtualItem v;
    v.Name = it.name;
    v.Description = "";
    v.Identifier = it.id;
    v.Currency = it.currency;
    v.Price = it.price;
    v.Icon = it.icon;
    v.ItemButton = b;
    store->VirtualItems.push_back(std::move(v));
  }
  Label(w, "Hint", box, At({0.0f, -160.0f}, {800.0f, 24.0f}), 18.0f,
        "Gold Goggles are paid in gems, which no one has yet.", kMuted);
  pb::Button* close = ActionButton(w, "CloseStore", box, At({0.0f, -200.0f}, {220.0f, 50.0f}), "CLOSE",
                                   ButtonStyle::Quiet, 24.0f);
  close->cancel = true;
  On(close, store, [](Vesk_StoreManager& s) { s.CloseStore(); });
}

// -- Splash ----------------------------------------------------------------------------------

void BuildSplashScreen(pb::World& w) {
  pb::Object* canvas = Screen(w, "SplashCanvas", 11);
  pb::Transform* c = &canvas->transform();
  Label(w, "Title", c, At({0.0f, 60.0f}, {1100.0f, 130.0f}), 110.0f, "<b>PAINTBALL <color=#FA851A>ARENA</color></b>");
  Label(w, "Tagline", c, At({0.0f, -30.0f}, {1000.0f, 36.0f}), 28.0f, "Six bots. One yard. Bring paint.", kMuted);
  // A bar with its percentage and status words, filling once over the splash's two seconds.
  pb::Text* words = Label(w, "Status", c, At({-60.0f, -180.0f}, {400.0f, 30.0f}), 22.0f, "Loading...", kText,
                          pb::TextAlign::Left);
  pb::Text* percent = Label(w, "Percent", c, At({150.0f, -180.0f}, {120.0f, 30.0f}), 22.0f, "0%", kGold,
                            pb::TextAlign::Right);
  // The track has the same place and size as the bar and is made before it, so the orange fill is
  // drawn over the faint track.
  Box(w, "Track", c, At({0.0f, -215.0f}, {420.0f, 10.0f}), {1.0f, 1.0f, 1.0f, 0.12f});
  pb::Image* bar = Box(w, "Bar", c, At({0.0f, -215.0f}, {420.0f, 10.0f}), kOrange);
  bar->fill_method = pb::FillMethod::Horizontal;
  // The component sits on the bar's own object and is given the two texts as pointers, so the bar,
  // the percentage and the status words are driven from one place.
  auto* progress = bar->object().add<loadingtext>();
  progress->speed = 0.55f;
  progress->text = percent;
  progress->textNormal = words;
  w.create_object("splashScreen")->add<splashScreen>();
}

// -- Main menu -------------------------------------------------------------------------------

void BuildMainMenu(pb::World& w) {
  pb::Object* canvas = Screen(w, "MainMenuCanvas", 1);
  pb::Transform* c = &canvas->transform();
  // The controller is made before the buttons because their handlers are bound to it.
  auto* menu = w.create_object("MainMenu")->add<MainMenu>();
  Label(w, "Title", c, {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -70.0f}, {1100.0f, 120.0f}}, 100.0f,
        "<b>PAINTBALL <color=#FA851A>ARENA</color></b>");
  Label(w, "Tagline", c, {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -190.0f}, {1000.0f, 34.0f}}, 26.0f,
        "Six bots. One yard. Bring paint.", kMuted);
  CoinBadge(w, c);

  pb::Button* play = ActionButton(w, "playGame", c, At({0.0f, -30.0f}, {420.0f, 84.0f}), "PLAY", ButtonStyle::Primary, 40.0f);
  On(play, menu, [](MainMenu& m) { m.playGame(); });
  pb::Button* shop = ActionButton(w, "Shop", c, At({0.0f, -130.0f}, {420.0f, 64.0f}), "PAINT SHOP", ButtonStyle::Secondary);
  // This button does two things in turn, the click sound and then the scene load, so it has a
  // handler of its own instead of naming a single MainMenu method.
  On(shop, menu, [](MainMenu& m) {
    m.ButtonSound();
    m.world().load_scene("Shop");
  });

  // A row pairs a button with the MainMenu method it calls, so the loop below can lay out and bind
  // all four in the same way.
  struct Small {
    const char* name;
    const char* caption;
    void (MainMenu::*op)();
  };
  const Small small[] = {{"MoreGames", "MORE GAMES", &MainMenu::MoreGames},
                         {"RateUs", "RATE US", &MainMenu::RateUs},
                         {"share", "SHARE", &MainMenu::share},
                         {"ShowPolicies", "PRIVACY", &MainMenu::ShowPolicies}};
  for (int i = 0; i < 4; ++i) {
    // Four columns around the centre: x = -300, -100, 100, 300. Buttons 184 wide leave 16 between
    // neighbours.
    const float x = (static_cast<float>(i) - 1.5f) * 200.0f;
    pb::Button* b = ActionButton(w, small[i].name, c, At({x, -240.0f}, {184.0f, 48.0f}), small[i].caption,
                                 ButtonStyle::Quiet, 20.0f);
    // The method pointer is copied so that the handler can hold it by value. The table is a local
    // array and is gone by the time a button can be clicked.
    auto op = small[i].op;
    On(b, menu, [op](MainMenu& m) { (m.*op)(); });
  }
  pb::Button* quit = ActionButton(w, "Quit", c, {{0.0f, 1.0f}, {0.0f, 1.0f}, {28.0f, -20.0f}, {130.0f, 50.0f}}, "QUIT",
                                  ButtonStyle::Quiet, 22.0f);
  On(quit, menu, [](MainMenu& m) {
    m.ButtonSound();
    // The confirmation may be answered later, so its callback holds the world and not the menu
    // component; quitting then does not depend on the menu still being there.
    pb::World* world = &m.world();
    AskToQuit([world] { world->quit(); });
  });
  // Where the application cannot be asked to quit, the button is hidden but still exists, so the
  // code above needs no second path.
  quit->object().set_active(pb::app_quit().available());
  StatusLine(w, c, "Mouse, keyboard (arrows, Enter, Esc) or gamepad");
}

// -- Mode selection --------------------------------------------------------------------------

void BuildModSelection(pb::World& w) {
  // Both this screen and the paint shop build the store, so it exists whichever of them is visited
  // first.
  BuildStore(w);
  pb::Object* canvas = Screen(w, "ModSelectionCanvas", 3);
  pb::Transform* c = &canvas->transform();
  Title(w, c, "CHOOSE YOUR MATCH", "Six bots are warming up. How do you want to play?");
  auto* screen = w.create_object("ModeSelection")->add<ModeSelection>();
  screen->coinsText = CoinBadge(w, c);

  struct Mode {
    int value;
    const char* title;
    const char* length;
    const char* rules;
    Colour colour;
  };
  const Mode modes[] = {
      {1, "FREE-FOR-ALL", "2:30", "Every bot for itself.\nDowned bots stay down.\nBe the last one standing.", kOrange},
      {2, "WAR", "4:00", "Everyone comes back.\nPaint as many as you can.\nSurvive the clock to win.", kTeal},
  };
  for (const Mode& m : modes) {
    // Value 1 is the left card and any other value the right one. The same test picks the
    // highlight's name and the controller field that receives it, so a third mode needs more than
    // a new row in the table.
    const float x = m.value == 1 ? -250.0f : 250.0f;
    // The highlight sits under the card and shows as a golden frame around it.
    pb::Image* glow = Box(w, m.value == 1 ? "FFASelected" : "WARSelected", c, At({x, -8.0f}, {444.0f, 380.0f}), kGold);
    // The tag fits in the frame's lower edge. The highlight runs from y = -198 to 182 and the card
    // from -150 to 170, which leaves 12 showing above and 48 below, enough for this line of height
    // 30.
    Label(w, "Tag", &glow->transform(), {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 2.0f}, {300.0f, 30.0f}}, 22.0f,
          "<b>SELECTED</b>", kInk);
    glow->object().set_active(false);
    (m.value == 1 ? screen->FFASelected : screen->WARSelected) = &glow->object();

    pb::Image* card = Box(w, "SelectMode(" + std::to_string(m.value) + ")", c, At({x, 10.0f}, {420.0f, 320.0f}), kPanel);
    auto* b = card->object().add<pb::Button>();
    b->normal_colour = pb::colours::white;
    b->hover_colour = {1.25f, 1.25f, 1.25f, 1.0f};
    pb::Transform* t = &card->transform();
    Box(w, "Band", t, {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {420.0f, 10.0f}}, m.colour);
    Label(w, "Name", t, At({0.0f, 100.0f}, {400.0f, 50.0f}), 42.0f, std::string("<b>") + m.title + "</b>", m.colour);
    Label(w, "Length", t, At({0.0f, 50.0f}, {400.0f, 30.0f}), 24.0f, std::string(m.length) + " minutes", kText);
    Label(w, "Rules", t, At({0.0f, -50.0f}, {400.0f, 110.0f}), 22.0f, m.rules, kMuted);
    // The handler takes a copy of the number because m refers to a local table that does not
    // outlive this function.
    const int value = m.value;
    On(b, screen, [value](ModeSelection& s) { s.SelectMode(value); });
  }
  pb::Text* hint = Label(w, "SelectionHint", c, At({0.0f, -190.0f}, {700.0f, 34.0f}), 28.0f,
                         "<b>Pick a mode first!</b>", kGold);
  hint->object().set_active(false);
  screen->SelectionHint = &hint->object();

  pb::Button* home = ActionButton(w, "gotohome", c, {{0.0f, 0.0f}, {0.0f, 0.0f}, {40.0f, 50.0f}, {220.0f, 64.0f}}, "HOME",
                                  ButtonStyle::Quiet);
  home->cancel = true;
  On(home, screen, [](ModeSelection& s) { s.gotohome(); });
  pb::Button* shop = ActionButton(w, "Shop", c, {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 50.0f}, {220.0f, 64.0f}}, "STORE",
                                  ButtonStyle::Secondary);
  On(shop, screen, [](ModeSelection& s) { s.Shop(); });
  pb::Button* next = ActionButton(w, "Playgame", c, {{1.0f, 0.0f}, {1.0f, 0.0f}, {-40.0f, 50.0f}, {260.0f, 64.0f}},
                                  "NEXT  >", ButtonStyle::Primary);
  On(next, screen, [](ModeSelection& s) { s.Playgame(); });
}

// -- Weapon selection ------------------------------------------------------------------------

void BuildPlayerSelection(pb::World& w) {
  w.instantiate(kit::MakeSoundControllerPrefab());
  auto* screen = w.create_object("PlayerSelection")->add<PlayerSelection>();
  const auto designs = GunDesigns();
  const int n = static_cast<int>(designs.size());

  // The guns turn on a stand in front of the camera, to the left of the showcase card.
  pb::Object* eye = w.create_object("ShowcaseCamera");
  eye->transform().set_position({0.0f, 1.2f, -2.4f});
  eye->add<pb::Camera>()->fov_degrees = 40.0f;
  pb::Object* stand = w.create_object("Stand");
  stand->transform().set_position({-0.32f, 1.15f, 0.0f});
  // The disc and the guns are both children of the stand, so moving the stand moves them together.
  // The disc ends up at height 1.15 - 0.42 = 0.73, below the guns at 1.15.
  pb::Object* plinth = w.create_object("Plinth", &stand->transform());
  plinth->add<pb::MeshRenderer>(pb::Primitive::Disc, glm::vec4(0.16f, 0.19f, 0.25f, 1.0f), glm::vec3(1.3f, 1.0f, 1.3f));
  plinth->transform().set_local_position({0.0f, -0.42f, 0.0f});

  // This canvas gets shading at its top and bottom only, which leaves the middle open for the guns
  // drawn by the camera behind it.
  pb::Object* canvas = w.create_object("PlayerSelectionCanvas");
  canvas->add<pb::Canvas>();
  canvas->add<pb::UiRect>();
  pb::Transform* c = &canvas->transform();
  Box(w, "TopShade", c, {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {2000.0f, 168.0f}}, {0.05f, 0.07f, 0.1f, 0.85f});
  Box(w, "BottomShade", c, {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.0f}, {2000.0f, 130.0f}}, {0.05f, 0.07f, 0.1f, 0.85f});
  Title(w, c, "CHOOSE YOUR MARKER", "Browse with the arrows; locked markers are bought with coins");
  screen->coins = CoinBadge(w, c);

  // Pack numbers count from 1 and the price list from 0, so pack 2 takes entry 1, which is 500.
  // The starting gun has no pack price.
  screen->gunpack2Price = kGunPrices[1];
  screen->gunpack3Price = kGunPrices[2];
  screen->gunpack4Price = kGunPrices[3];
  // Paint a second is shown against the gun that puts out most, so the bars tell the guns apart.
  int most_paint = 1;
  // The maximum starts at 1, so the division for the output bar stays defined even if every
  // product is 0. With outputs of 40 and 100, the bars would be filled to 0.4 and 1.0.
  for (const GunDesign& g : designs) most_paint = std::max(most_paint, g.damage * g.fire_rate);
  // Each pass appends one entry to guns, WeaponShowcase, price, BuyButton and unlockedNotice, so
  // one index means the same gun in all five lists. A pass that skipped an append would shift the
  // later guns. The price list needs an entry for every design, since the price label reads it by
  // the same index.
  for (int i = 0; i < n; ++i) {
    const GunDesign& g = designs[static_cast<std::size_t>(i)];
    pb::Object* model = ShowcaseGun(w, i, &stand->transform());
    // The first gun and its card are the ones showing at the start, which is also why the left
    // arrow begins hidden.
    model->set_active(i == 0);
    screen->guns.push_back(model);

    pb::Object* card = Card(w, std::string("WeaponShowcase") + std::to_string(i), c,
                            At({330.0f, -20.0f}, {400.0f, 410.0f}));
    pb::Transform* t = &card->transform();
    Box(w, "Band", t, {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -3.0f}, {394.0f, 10.0f}}, g.colour);
    Label(w, "Number", t, At({0.0f, 172.0f}, {360.0f, 24.0f}), 18.0f,
          "MARKER " + std::to_string(i + 1) + " OF " + std::to_string(n), kMuted);
    Label(w, "Name", t, At({0.0f, 135.0f}, {360.0f, 56.0f}), 44.0f, std::string("<b>") + g.name + "</b>");
    // The divisors set what counts as a full bar: a rate of 4 fills half of this one, and the
    // damage bar is full at 25. A stronger gun than that needs a larger divisor.
    StatBar(w, t, "Rate", {0.0f, 75.0f}, 320.0f, "FIRE RATE", static_cast<float>(g.fire_rate) / 8.0f,
            std::to_string(g.fire_rate) + " / s", kOrange);
    StatBar(w, t, "Damage", {0.0f, 22.0f}, 320.0f, "DAMAGE", static_cast<float>(g.damage) / 25.0f,
            std::to_string(g.damage) + " a hit", kTeal);
    StatBar(w, t, "Output", {0.0f, -31.0f}, 320.0f, "PAINT A SECOND", static_cast<float>(g.damage * g.fire_rate) / static_cast<float>(most_paint),
            std::to_string(g.damage * g.fire_rate), kMagenta);
    card->set_active(i == 0);
    screen->WeaponShowcase.push_back(card);

    pb::Text* price = Label(w, "Price" + std::to_string(i), t, At({0.0f, -95.0f}, {360.0f, 34.0f}), 26.0f,
                            i == 0 ? "" : "LOCKED  -  " + std::to_string(kGunPrices[i]) + " coins", kGold);
    // The price, the buy button and the unlocked notice all start hidden and are handed to the
    // controller. The price and the notice occupy the same spot on the card, so they are not meant
    // to be visible together.
    price->object().set_active(false);
    screen->price.push_back(&price->object());
    pb::Object* buy = nullptr;
    if (i == 0) {
      // An empty object stands in for the button, so BuyButton keeps its place for index 0 and
      // holds a real object that can be switched on or off like the others.
      buy = w.create_object("BuyNone", t);  // the starting gun is never bought
    } else {
      // The buy button goes with its gun's card, so browsing away hides it.
      pb::Button* b = ActionButton(w, "buyPlayer(" + std::to_string(i + 1) + ")", t, At({0.0f, -152.0f}, {260.0f, 60.0f}),
                                   "BUY", ButtonStyle::Primary);
      // Turns the list index into the pack number: the gun at index 1 calls buyPlayer(2), whose
      // price was set above as gunpack2Price. The copy lets the handler keep the number after the
      // loop moves on.
      const int pack = i + 1;
      On(b, screen, [pack](PlayerSelection& s) { s.buyPlayer(pack); });
      buy = &b->object();
    }
    buy->set_active(false);
    screen->BuyButton.push_back(buy);
    // Where the price stood, once the gun is bought.
    pb::Text* bought = Label(w, "Unlocked" + std::to_string(i), t, At({0.0f, -95.0f}, {360.0f, 34.0f}), 26.0f,
                             std::string(g.name) + " unlocked!", kLime);
    bought->object().set_active(false);
    screen->unlockedNotice.push_back(&bought->object());
  }

  pb::Button* left = ActionButton(w, "WeaponShowCase(1)", c, At({-600.0f + 90.0f, 20.0f}, {70.0f, 110.0f}), "<",
                                  ButtonStyle::Quiet, 44.0f);
  // The argument is a direction and not an index: 1 belongs to the left arrow and 0 to the right.
  On(left, screen, [](PlayerSelection& s) { s.WeaponShowCase(1); });
  left->object().set_active(false);
  screen->LeftButton = &left->object();
  pb::Button* right = ActionButton(w, "WeaponShowCase(0)", c, At({80.0f, 20.0f}, {70.0f, 110.0f}), ">",
                                   ButtonStyle::Quiet, 44.0f);
  On(right, screen, [](PlayerSelection& s) { s.WeaponShowCase(0); });
  screen->RightButton = &right->object();

  pb::Button* back = ActionButton(w, "goBack", c, {{0.0f, 0.0f}, {0.0f, 0.0f}, {40.0f, 40.0f}, {200.0f, 64.0f}}, "BACK",
                                  ButtonStyle::Quiet);
  back->cancel = true;
  On(back, screen, [](PlayerSelection& s) { s.goBack(); });
  pb::Button* play = ActionButton(w, "PlayGame", c, {{1.0f, 0.0f}, {1.0f, 0.0f}, {-40.0f, 40.0f}, {260.0f, 64.0f}},
                                  "PLAY  >", ButtonStyle::Primary);
  On(play, screen, [](PlayerSelection& s) { s.PlayGame(); });
  screen->playButton = &play->object();
  pb::Button* reward = ActionButton(w, "showRewardedAd", c, {{0.5f, 0.0f}, {0.5f, 0.0f}, {-60.0f, 40.0f}, {340.0f, 64.0f}},
                                    "WATCH  +40-59 COINS", ButtonStyle::Secondary, 24.0f);
  On(reward, screen, [](PlayerSelection& s) { s.showRewardedAd(); });
  screen->RewardedButton = &reward->object();

  // Beside the buy button it answers (the buy button sits at 330, -172 on the gun's card).
  pb::Image* note = Box(w, "Notification", c, At({38.0f, -172.0f}, {300.0f, 60.0f}), {0.75f, 0.12f, 0.16f, 1.0f});
  // The note box spans x = -112 to 188 and the buy button starts at 200, so 12 units separate
  // them. The box overlaps the gun card's left edge at 130 and is made after the cards so that it
  // lies on top.
  screen->notifyText = Label(w, "NotifyText", &note->transform(), At({0.0f, 0.0f}, {290.0f, 40.0f}), 26.0f,
                             "<b>Not enough coins!</b>");
  note->object().set_active(false);
  screen->Notification = &note->object();

  // The loader: an overlay, hidden until the match starts loading behind it.
  pb::Object* loader = w.create_object("ProgressSceneLoader");
  auto* progress = loader->add<ProgressSceneLoader>();
  pb::Object* overlay = w.create_object("LoaderCanvas", &loader->transform());
  // Far above the store canvas's 50, so the cover goes over the store's panel as well.
  overlay->add<pb::Canvas>()->sort_order = 200;
  overlay->add<pb::UiRect>();
  pb::Image* dim = Box(w, "Cover", &overlay->transform(), {}, {0.03f, 0.04f, 0.06f, 0.92f});
  dim->object().get<pb::UiRect>()->stretch_to_parent();
  // The spinner: a ring of paint drops, fading round the circle, turned by the loader.
  pb::Image* spinner = Box(w, "Spinner", &dim->transform(), At({0.0f, 40.0f}, {130.0f, 130.0f}), pb::colours::clear,
                           "circle");
  for (int i = 0; i < 10; ++i) {
    // Drops are 36 degrees apart, starting at the top and going clockwise: i = 0 lands at (0, 55)
    // and i = 5 at (0, -55). Sine gives x and cosine gives y for that reason.
    const float a = glm::radians(36.0f * static_cast<float>(i));
    // Size and opacity grow together round the ring, from 12 wide at 0.15 to 24.6 wide at 0.915,
    // which gives the ring a tail that shows its turning.
    const float size = 12.0f + 1.4f * static_cast<float>(i);
    Box(w, "Drop", &spinner->transform(), At({55.0f * std::sin(a), 55.0f * std::cos(a)}, {size, size}),
        {kOrange.r, kOrange.g, kOrange.b, 0.15f + 0.085f * static_cast<float>(i)}, "circle");
  }
  // Inside it, a bar that fills and starts again while the yard is built.
  Box(w, "BarTrack", &dim->transform(), At({0.0f, -150.0f}, {360.0f, 8.0f}), {1.0f, 1.0f, 1.0f, 0.12f});
  pb::Image* bar = Box(w, "Bar", &dim->transform(), At({0.0f, -150.0f}, {360.0f, 8.0f}), kTeal);
  bar->fill_method = pb::FillMethod::Horizontal;
  bar->object().add<loadingbar>()->speed = 1.5f;
  Label(w, "Loading", &dim->transform(), At({0.0f, -60.0f}, {600.0f, 40.0f}), 32.0f, "<b>ENTERING THE YARD</b>");
  Label(w, "Tip", &dim->transform(), At({0.0f, -110.0f}, {900.0f, 30.0f}), 22.0f,
        "Tip: bots see in a cone. Come at them from the side.", kMuted);
  // Only the overlay is switched off. The loader object that carries the component stays active,
  // and it is this outer object that the weapon screen receives.
  overlay->set_active(false);
  // The spinner is a transparent circle with the drops as its children, so rotating it carries the
  // whole ring round.
  progress->rotater = spinner;
  screen->progresLoader = loader;
}

// -- Paint shop ------------------------------------------------------------------------------

void BuildShop(pb::World& w) {
  BuildStore(w);
  pb::Object* canvas = Screen(w, "ShopCanvas", 7);
  pb::Transform* c = &canvas->transform();
  Title(w, c, "PAINT SHOP", "Coins come from kills (15 each) and sponsored breaks");
  auto* shop = w.create_object("ShopScript")->add<ShopScript>();
  shop->coinsText = CoinBadge(w, c);

  const auto designs = GunDesigns();
  // The limit of 4 matches both the length of the price list and the four columns laid out here,
  // so further designs would get no card.
  for (std::size_t i = 0; i < designs.size() && i < 4; ++i) {
    const GunDesign& g = designs[i];
    // Column centres fall at -405, -135, 135 and 405; cards 250 wide leave 20 between them.
    const float x = (static_cast<float>(i) - 1.5f) * 270.0f;
    pb::Object* card = Card(w, std::string("Gun") + std::to_string(i), c, At({x, 40.0f}, {250.0f, 250.0f}));
    pb::Transform* t = &card->transform();
    Box(w, "Band", t, {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -3.0f}, {244.0f, 10.0f}}, g.colour);
    Label(w, "Name", t, At({0.0f, 70.0f}, {230.0f, 40.0f}), 32.0f, std::string("<b>") + g.name + "</b>");
    Label(w, "Stats", t, At({0.0f, 10.0f}, {230.0f, 60.0f}), 20.0f,
          std::to_string(g.fire_rate) + " shots / s\n" + std::to_string(g.damage) + " damage", kMuted);
    pb::Text* price = Label(w, "Price", t, At({0.0f, -70.0f}, {230.0f, 34.0f}), 26.0f,
                            i == 0 ? "STARTER" : std::to_string(kGunPrices[i]) + " coins", i == 0 ? kLime : kGold);
    // The starting gun reads "STARTER" for good. The others are built with their price, and the
    // added component may replace it with "OWNED" when it starts. The index it receives is the one
    // used for the price.
    if (i > 0) {
      auto* owned = price->object().add<GunPriceLabel>();
      owned->label = price;
      owned->gun = i;
    }
  }
  Label(w, "Where", c, At({0.0f, -130.0f}, {900.0f, 30.0f}), 22.0f,
        "Markers are unlocked on the weapon screen; gear is in the store.", kMuted);

  pb::Button* back = ActionButton(w, "goBack", c, {{0.0f, 0.0f}, {0.0f, 0.0f}, {40.0f, 50.0f}, {200.0f, 64.0f}}, "BACK",
                                  ButtonStyle::Quiet);
  back->cancel = true;
  On(back, shop, [](ShopScript& s) { s.goBack(); });
  pb::Button* store = ActionButton(w, "OpenStore", c, {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 50.0f}, {240.0f, 64.0f}},
                                   "OPEN STORE", ButtonStyle::Secondary);
  // The store is looked up at the moment of the click, not remembered from the BuildStore call
  // above, because that copy may have removed itself in favour of an earlier one. With no store
  // present the click does nothing.
  store->add_on_click([] {
    if (Vesk_StoreManager* s = Vesk_StoreManager::Instance().get()) s->OpenStore(false);
  });
  pb::Button* play = ActionButton(w, "playGame", c, {{1.0f, 0.0f}, {1.0f, 0.0f}, {-40.0f, 50.0f}, {260.0f, 64.0f}},
                                  "PLAY  >", ButtonStyle::Primary);
  On(play, shop, [](ShopScript& s) { s.playGame(); });
}

}  // namespace scenes
