#pragma once
// A shop screen that shows the coins and leads on to the match set-up.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace pb {
class Text;
}

class ShopScript : public pb::Behaviour {
 public:
  pb::Handle<pb::Text> coinsText;

  /// The play button: "PlayerSelection" once a mode is chosen, else "ModSelection".
  void playGame();
  /// The back button: "ModSelection".
  void goBack();

  void awake() override;
  /// The coin label follows the save record (the store opens over this screen).
  void update() override;
};
