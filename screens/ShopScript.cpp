/*
 * Shows the saved coin count on a label at awake and again on each update, while both buttons play
 * the click sound and load another scene.
 */
#include "screens/ShopScript.h"

#include "match/GameManager.h"
#include "platform/core/World.h"
#include "progress/SaveData.h"
#include "screens/ScreenSupport.h"

void ShopScript::awake() {
  screens::set_label("ShopScript", *this, coinsText, "coinsText", std::to_string(SaveData::Instance->UserCoins));
}

void ShopScript::update() { screens::follow_saved_coins(coinsText); }

void ShopScript::playGame() {
  screens::ButtonSound();
  // With currentmode at none, play goes to ModSelection, as back does.
  const bool chosen = GameManager::Instance().currentmode != GameModes::none;
  world().load_scene(SceneName(chosen ? Scenes::PlayerSelection : Scenes::ModSelection));
}

void ShopScript::goBack() {
  screens::ButtonSound();
  world().load_scene(SceneName(Scenes::ModSelection));
}
