#pragma once
// The kit's store: a panel of virtual items bought with coins. A purchase is confirmed in a native
// dialog, takes the coins from the save record, saves at once and is acknowledged in a second
// dialog. There is one store for the whole run: its object outlives scene loads and a later copy
// destroys itself as it is created. The panel, its item buttons and the coin label live under the
// store's own object, so they go where it goes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/WorldLocal.h"
#include "platform/core/Handle.h"

namespace pb {
class Button;
class Object;
class Text;
}  // namespace pb

/// What a price is counted in. Only coins are ever held by the player.
enum class CurrencyTypes : std::int32_t { Coins = 0, Other = 1 };

/// "Coins" or "Other".
const char* CurrencyName(CurrencyTypes currency);

/// One item on sale, set up in the scene.
struct VirtualItem {
  std::string Name;         // on the item's button and in the dialogs
  std::string Description;  // not used by the store
  std::string Identifier;   // key of the item; "onehundred_bullets" is known by name
  CurrencyTypes Currency = CurrencyTypes::Coins;
  std::int32_t Price = 0;  // [Limit: >= 0] in Currency
  std::string Icon;        // the sprite shown on the button (an image shape name)
  /// The item's button; its direct children "Name" and "Price" carry labels, "Icon" an image.
  pb::Handle<pb::Button> ItemButton;
};

class Vesk_StoreManager : public pb::Behaviour {
 public:
  static constexpr float kFirstCoinRefreshSeconds = 2.0f;

  std::vector<VirtualItem> VirtualItems;  // in display order
  pb::Handle<pb::Object> StorePanel;
  pb::Handle<pb::Text> Coins;
  /// The purchase waiting for confirmation: index, identifier (none when nothing is pending) and
  /// currency. Only "Cancel" clears it.
  std::int32_t tempID = 0;
  std::optional<std::string> tempIdentifer;
  CurrencyTypes tempCurrency = CurrencyTypes::Coins;

  /// The one live store; empty before the first is made and once it is destroyed.
  static pb::Handle<Vesk_StoreManager> Instance();

  /// Refreshes the coins and shows the panel; with `StopTime` the game stands still (time scale 0).
  void OpenStore(bool StopTime);
  /// Refreshes the coins, hides the panel and sets the time scale back to 1.
  void CloseStore();
  /// The button of item `id`: asks for confirmation, or reports that the player cannot pay.
  void QueuePurchaseVirtualItem(int id);
  void ShowItemPurchasePrompt(const std::string& itemName, const std::string& itemPrice,
                              const std::string& identifier, CurrencyTypes currency);
  /// The confirmation dialog's answer: "Purchase" buys, "Cancel" drops the pending purchase.
  void ConfirmItemPurchase(const std::string& _buttonPressed);
  /// Takes the coins of the pending purchase, saves and acknowledges it.
  void PurchaseVirtualItem();
  /// Whether the player can pay `amount` in `currency`: coins only, equal is enough.
  bool CurrencyCheck(int amount, CurrencyTypes currency) const;
  void UpdateCoins();
  /// The button sound, when the sound controller exists.
  void ButtonPressed();
  /// Hides the panel, fills each item's button and wires it to its purchase.
  void InitializeStore();

  void awake() override;

 private:
  /// Item `id`, or nullptr with a logged error naming `what` asked for it.
  const VirtualItem* item(int id, const char* what) const;
  void report(const std::string& problem) const;

  static pb::WorldLocal<pb::Handle<Vesk_StoreManager>> instance_;  // one per world
};
