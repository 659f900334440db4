#include "scenes/SceneList.h"

#include "match/GameManager.h"
#include "platform/core/World.h"
#include "scenes/FrontEnd.h"
#include "scenes/GameScene.h"
#include "scenes/MatchScene.h"
#include "scenes/Showcase.h"

namespace scenes {

void register_all(pb::World& world) {
  world.register_scene(SceneName(Scenes::SplashScreen), BuildSplashScreen);
  world.register_scene(SceneName(Scenes::MainMenu), BuildMainMenu);
  world.register_scene(SceneName(Scenes::ModSelection), BuildModSelection);
  world.register_scene(SceneName(Scenes::PlayerSelection), BuildPlayerSelection);
  world.register_scene("Shop", BuildShop);
  world.register_scene("TargetRange", BuildTargetRange);
  world.register_scene(SceneName(Scenes::gameScene), BuildGameScene);
  // The models on their own, for pictures of them.
  world.register_scene("GunShowcase", [](pb::World& w) { BuildGunShowcase(w); });
  world.register_scene("BotShowcase", BuildBotShowcase);
}

}  // namespace scenes
