/*
 * Loads the save on waking, then starts a routine that waits before switching to the main menu.
 */
#include "screens/splashScreen.h"

#include "match/GameManager.h"
#include "platform/core/World.h"
#include "progress/SaveLoadManager.h"

void splashScreen::awake() {
  SaveLoadManager::LoadGame();
  start_routine(MainMenu());
}

pb::Routine splashScreen::MainMenu() {
  co_await pb::seconds(kSeconds);
  world().load_scene(SceneName(Scenes::MainMenu));
}
