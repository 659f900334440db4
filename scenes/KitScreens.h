#pragma once
// The kit's screens as this game uses them, in the shared look (scenes/UiStyle.h): the kit
// splash in the launch scene, "LoadingScreen", the kit main menu with its consent and settings
// panels, "LevelSelection" (one level per arena) and "CharacterSelection" (a sample roster with
// attribute bars, a kit screen for other games). Every button's object is named after the
// operation it calls: PlayLevelsMode, PlaySurvivalMode, ShareGame, RateGame, OpenMoreGames,
// OpenPrivacyURL, IAgree, OpenSettingsScreen, CloseSettingsScreen, ExitGame, AskResetGame,
// NextButton, BackButton, SelectNext, SelectPrevious, PurchasePlayer, and the level buttons "1"...
namespace pb {
class World;
}  // namespace pb

namespace scenes {

void BuildKitSplash(pb::World& world);
void BuildKitMainMenu(pb::World& world);
void BuildKitLoadingScreen(pb::World& world);
void BuildKitLevelSelection(pb::World& world);
void BuildKitCharacterSelection(pb::World& world);

}  // namespace scenes
