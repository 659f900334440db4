/*
 * Resets the time scale and asks for the menu music at creation. Each button here plays the press
 * sound, and only playGame goes on to load a scene.
 */
#include "screens/MainMenu.h"

#include "match/GameManager.h"
#include "platform/core/World.h"
#include "screens/ScreenSupport.h"

void MainMenu::awake() {
  world().time().set_time_scale(1.0f);
  screens::MenuMusic();
}

void MainMenu::playGame() {
  ButtonSound();
  world().load_scene(SceneName(Scenes::ModSelection));
}

void MainMenu::ButtonSound() { screens::ButtonSound(); }
void MainMenu::MoreGames() { ButtonSound(); }
void MainMenu::RateUs() { ButtonSound(); }
void MainMenu::share() { ButtonSound(); }
void MainMenu::ShowPolicies() { ButtonSound(); }
