#pragma once
// The mode selection screen ("ModSelection"): free-for-all or war, chosen like a pair of toggles of
// which at most one is on, kept in the session record for the match. Also shows the coins, opens
// the kit store and leads on to weapon selection or back to the main menu.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace pb {
class Object;
class Text;
}  // namespace pb
class Vesk_StoreManager;

class ModeSelection : public pb::Behaviour {
 public:
  /// Each blink of the hint: shown this long, then hidden this long (scaled seconds).
  static constexpr float kBlinkSeconds = 0.3f;
  static constexpr int kBlinks = 3;

  bool ModeSelected = false;
  pb::Handle<pb::Text> coinsText;
  pb::Handle<pb::Object> FFASelected;    // highlight while free-for-all is chosen; starts hidden
  pb::Handle<pb::Object> WARSelected;    // highlight while war is chosen; starts hidden
  pb::Handle<pb::Object> SelectionHint;  // blinks when play is pressed with no mode; starts hidden
  pb::Handle<Vesk_StoreManager> VeskStoreManager;  // looked up at creation

  /// The mode buttons: 1 toggles free-for-all, 2 toggles war; other values only sound.
  void SelectMode(int i);
  /// The play button: on to "PlayerSelection" once a mode is chosen, else blinks the hint.
  void Playgame();
  /// The home button: back to "MainMenu".
  void gotohome();
  /// The shop button: opens the kit store without stopping time.
  void Shop();

  /// Shows the hint three times over 1.5 s; it ends hidden.
  pb::Routine putWait();

  void awake() override;
  /// The coin label follows the save record, so a purchase in the store shows at once.
  void update() override;
};
