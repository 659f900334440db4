#include "scenes/SceneList.h"

#include "match/GameManager.h"
#include "platform/core/World.h"
#include "scenes/GameScene.h"
#include "scenes/MatchScene.h"
#include "scenes/Showcase.h"

namespace scenes {

void register_all(pb::World& world) {
  // The launch scene. It holds nothing yet: the front-end screens build into it.
  world.register_scene(SceneName(Scenes::SplashScreen), [](pb::World&) {});
  world.register_scene("TargetRange", BuildTargetRange);
  world.register_scene(SceneName(Scenes::gameScene), BuildGameScene);
  // The models on their own, for pictures of them.
  world.register_scene("GunShowcase", [](pb::World& w) { BuildGunShowcase(w); });
  world.register_scene("BotShowcase", BuildBotShowcase);
}

}  // namespace scenes
