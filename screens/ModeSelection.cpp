/*
 * Keeps the chosen mode in the game manager's currentmode, which outlives this screen, and mirrors
 * it in ModeSelected and the two highlights. awake clears the mode and finds the store; SelectMode
 * then changes it, and Playgame reads ModeSelected to either load the next scene or start the
 * putWait hint.
 */
#include "screens/ModeSelection.h"

#include "kit/Vesk_StoreManager.h"
#include "match/GameManager.h"
#include "platform/core/World.h"
#include "progress/SaveData.h"
#include "screens/ScreenSupport.h"

namespace {
constexpr const char* kClass = "ModeSelection";
}

void ModeSelection::awake() {
  screens::set_label(kClass, *this, coinsText, "coinsText", std::to_string(SaveData::Instance->UserCoins));
  // Opening the screen drops any earlier choice, in step with ModeSelected, which starts false.
  GameManager::Instance().currentmode = GameModes::none;
  // The live store comes first: a copy made with this scene is on its way out.
  VeskStoreManager = Vesk_StoreManager::Instance();
  if (!VeskStoreManager) VeskStoreManager = world().find_object_of_type<Vesk_StoreManager>();
}

void ModeSelection::update() { screens::follow_saved_coins(coinsText); }

void ModeSelection::SelectMode(int i) {
  GameModes& mode = GameManager::Instance().currentmode;
  // Mode, flag and highlights change together here. From none, pressing 1 gives FFA; pressing 2
  // then gives WAR and hides the FFA highlight; pressing 2 again gives none with both hidden.
  auto toggle = [&](GameModes chosen, pb::Handle<pb::Object>& on, const char* on_field,
                    pb::Handle<pb::Object>& other, const char* other_field) {
    if (mode == chosen) {
      mode = GameModes::none;
      screens::show(kClass, *this, FFASelected, "FFASelected", false);
      screens::show(kClass, *this, WARSelected, "WARSelected", false);
      ModeSelected = false;
    } else {
      mode = chosen;
      screens::show(kClass, *this, on, on_field, true);
      screens::show(kClass, *this, other, other_field, false);
      ModeSelected = true;
    }
  };
  if (i == 1) toggle(GameModes::FFA, FFASelected, "FFASelected", WARSelected, "WARSelected");
  else if (i == 2) toggle(GameModes::WAR, WARSelected, "WARSelected", FFASelected, "FFASelected");
  screens::ButtonSound();
}

void ModeSelection::Playgame() {
  screens::ButtonSound();
  if (ModeSelected) world().load_scene(SceneName(Scenes::PlayerSelection));
  else start_routine(putWait());
}

pb::Routine ModeSelection::putWait() {
  if (!SelectionHint) {
    screens::report(kClass, *this, "SelectionHint is not set: no hint to blink");
    co_return;
  }
  for (int blink = 0; blink < kBlinks; ++blink) {
    // The hidden gap comes before each blink except the first, so three shown spans and two gaps
    // make 5 x 0.3 = 1.5 s.
    if (blink > 0) co_await pb::seconds(kBlinkSeconds);
    screens::show(kClass, *this, SelectionHint, "SelectionHint", true);
    co_await pb::seconds(kBlinkSeconds);
    screens::show(kClass, *this, SelectionHint, "SelectionHint", false);
  }
}

void ModeSelection::gotohome() {
  screens::ButtonSound();
  world().load_scene(SceneName(Scenes::MainMenu));
}

void ModeSelection::Shop() {
  // Asks again in case no store was found at creation.
  if (!VeskStoreManager) VeskStoreManager = Vesk_StoreManager::Instance();
  if (Vesk_StoreManager* store = VeskStoreManager.get()) store->OpenStore(false);
  else screens::report(kClass, *this, "VeskStoreManager is not set: no store in the scene to open");
}
