#pragma once
// The game's own screens before a match: "SplashScreen", "MainMenu", "ModSelection",
// "PlayerSelection" and the paint shop ("Shop"). Each is laid out at 1280 x 720 reference pixels
// in the shared look (scenes/UiStyle.h); every button's object is named after the operation it
// calls, with its argument where it has one ("SelectMode(1)", "buyPlayer(2)"), so scripts and
// tests click them by name.
#include <string_view>

namespace pb {
class World;
}
class Vesk_StoreManager;

namespace scenes {

/// Which launch screen and main menu the launch scene carries.
/// Each world has its own, starting as the calling thread's (Game unless set with no world current).
enum class FrontEnd { Game, Kit };
/// Sets the current world's (the thread's own while no world is current).
void SetFrontEnd(FrontEnd front_end);
void SetFrontEnd(pb::World& world, FrontEnd front_end);
/// The current world's.
FrontEnd CurrentFrontEnd();
/// "game" or "kit"; false for anything else.
bool ParseFrontEnd(std::string_view name, FrontEnd& out);

void BuildSplashScreen(pb::World& world);
void BuildMainMenu(pb::World& world);
void BuildModSelection(pb::World& world);
void BuildPlayerSelection(pb::World& world);
void BuildShop(pb::World& world);

/// The kit store with its panel and items. It outlives scene loads: the first one built stays,
/// later ones remove themselves as they are made.
void BuildStore(pb::World& world);

}  // namespace scenes
