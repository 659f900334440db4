/*
 * Ties each scene name to the function that builds it, so that loading a scene by name can find
 * its builder. Nothing is built here.
 */
#include "scenes/SceneList.h"

#include "match/GameManager.h"
#include "platform/core/World.h"
#include "scenes/FrontEnd.h"
#include "scenes/GameScene.h"
#include "scenes/KitScreens.h"
#include "scenes/MatchScene.h"
#include "scenes/ReplaysScreen.h"
#include "scenes/Showcase.h"

namespace scenes {

void register_all(pb::World& world) {
  // The launch scene and the main menu carry the game's screens or the kit's (--front-end).
  world.register_scene(SceneName(Scenes::SplashScreen), [](pb::World& w) {
    // The front end is looked up when the scene is built, not when it is registered, so a choice
    // made after register_all still counts.
    CurrentFrontEnd() == FrontEnd::Kit ? BuildKitSplash(w) : BuildSplashScreen(w);
  });
  world.register_scene(SceneName(Scenes::MainMenu), [](pb::World& w) {
    CurrentFrontEnd() == FrontEnd::Kit ? BuildKitMainMenu(w) : BuildMainMenu(w);
  });
  world.register_scene(SceneName(Scenes::LoadingScreen), BuildKitLoadingScreen);
  world.register_scene(SceneName(Scenes::LevelSelection), BuildKitLevelSelection);
  world.register_scene(SceneName(Scenes::CharacterSelection), BuildKitCharacterSelection);
  world.register_scene(SceneName(Scenes::ModSelection), BuildModSelection);
  world.register_scene(SceneName(Scenes::PlayerSelection), BuildPlayerSelection);
  world.register_scene("Shop", BuildShop);
  // The replays screen reloads itself by this literal, so both must change together.
  world.register_scene("Replays", BuildReplaysScreen);
  world.register_scene("TargetRange", BuildTargetRange);
  world.register_scene(SceneName(Scenes::gameScene), BuildGameScene);
  // The models on their own, for pictures of them.
  world.register_scene("GunShowcase", [](pb::World& w) { BuildGunShowcase(w); });
  // This builder takes only the world and can be passed as it is; the gun one needs a lambda to
  // supply its default index.
  world.register_scene("BotShowcase", BuildBotShowcase);
}

}  // namespace scenes
