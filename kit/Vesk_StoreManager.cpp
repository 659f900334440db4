/*
 * Runs a shop in which item buttons lead to a confirmation dialog and a confirmed purchase takes
 * coins from the save data. A click passes the item's index to QueuePurchaseVirtualItem, which
 * checks the balance; index, currency and identifier then wait in the temp fields until the
 * dialog's answer reaches ConfirmItemPurchase and PurchaseVirtualItem reads them back. The balance
 * lives in SaveData, and the Coins label is a copy that UpdateCoins refreshes. awake has to come
 * first, as it claims the shared instance and wires the buttons.
 */
#include "kit/Vesk_StoreManager.h"

#include "kit/Vesk_SoundController.h"
#include "match/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/services/Dialogs.h"
#include "platform/ui/Widgets.h"
#include "progress/SaveData.h"
#include "progress/SaveLoadManager.h"

pb::WorldLocal<pb::Handle<Vesk_StoreManager>> Vesk_StoreManager::instance_;

namespace {
constexpr const char* kKnownBullets = "onehundred_bullets";
}

const char* CurrencyName(CurrencyTypes currency) {
  switch (currency) {
    case CurrencyTypes::Coins:
      return "Coins";
    case CurrencyTypes::Other:
      return "Other";
  }
  // Reached only by a value outside the enumeration.
  return "Other";
}

pb::Handle<Vesk_StoreManager> Vesk_StoreManager::Instance() { return instance_.get(); }

// A later copy returns before InitializeStore, so it neither wires the item buttons nor schedules
// a coin refresh.
void Vesk_StoreManager::awake() {
  pb::Handle<Vesk_StoreManager>& own = instance_.in(world());
  if (own && own.get() != this) {
    world().destroy(&object());
    return;
  }
  own = this;
  world().keep_across_loads(&object());
  InitializeStore();
  invoke_after(kFirstCoinRefreshSeconds, [this] { UpdateCoins(); });
}

void Vesk_StoreManager::InitializeStore() {
  if (StorePanel) StorePanel->set_active(false);
  else report("StorePanel is not set");

  // Problems are reported item by item and the loop goes on, so one badly set up entry does not
  // keep the others from being wired. A negative price is only reported here; the button still
  // gets its click handler, and the purchase is refused later.
  for (std::size_t i = 0; i < VirtualItems.size(); ++i) {
    const VirtualItem& it = VirtualItems[i];
    const std::string where = "VirtualItems[" + std::to_string(i) + "]";
    if (it.Price < 0) report(where + ".Price is negative (" + std::to_string(it.Price) + "); the item cannot be bought");
    pb::Button* button = it.ItemButton.get();
    if (!button) {
      report(where + ".ItemButton is not set");
      continue;
    }
    // The button's children are found by these exact names, so renaming one in the scene leaves
    // that part unfilled and logs an error.
    pb::Transform& t = button->object().transform();
    pb::Transform* name = t.find("Name");
    pb::Transform* price = t.find("Price");
    pb::Transform* icon = t.find("Icon");
    pb::Text* name_label = name ? name->object().get<pb::Text>() : nullptr;
    pb::Text* price_label = price ? price->object().get<pb::Text>() : nullptr;
    pb::Image* icon_image = icon ? icon->object().get<pb::Image>() : nullptr;
    if (name_label) name_label->set_text(it.Name);
    else report(where + ".ItemButton has no \"Name\" child with a label");
    if (price_label) price_label->set_text(std::to_string(it.Price));
    else report(where + ".ItemButton has no \"Price\" child with a label");
    if (icon_image) icon_image->shape = it.Icon;
    else report(where + ".ItemButton has no \"Icon\" child with an image");

    // The button may outlive this store (a copy's tree, a test): the click asks a handle.
    pb::Handle<Vesk_StoreManager> self(this);
    // The click carries the index, not the item, so VirtualItems must keep its order after this;
    // otherwise a button would sell a different item from the one it shows.
    const int id = static_cast<int>(i);
    button->add_on_click([self, id] {
      if (self) self->QueuePurchaseVirtualItem(id);
    });
  }
}

void Vesk_StoreManager::OpenStore(bool StopTime) {
  UpdateCoins();
  if (StorePanel) StorePanel->set_active(true);
  else report("StorePanel is not set");
  ButtonPressed();
  if (StopTime) world().time().set_time_scale(0.0f);
}

void Vesk_StoreManager::CloseStore() {
  UpdateCoins();
  if (StorePanel) StorePanel->set_active(false);
  else report("StorePanel is not set");
  // Sets normal speed whether or not OpenStore stopped time; an earlier scale is not remembered.
  world().time().set_time_scale(1.0f);
  ButtonPressed();
}

// Only Coins can pass, and an exact balance is enough: 100 coins cover a price of 100. A negative
// amount would pass as well, for example -50 against 0 coins, which is why callers test the
// price's sign first.
bool Vesk_StoreManager::CurrencyCheck(int amount, CurrencyTypes currency) const {
  return currency == CurrencyTypes::Coins && amount <= SaveData::Instance->UserCoins;
}

void Vesk_StoreManager::QueuePurchaseVirtualItem(int id) {
  const VirtualItem* it = item(id, "QueuePurchaseVirtualItem");
  if (!it) return;
  if (it->Price < 0) {
    // A negative price would pay the player for buying: refuse it.
    report("VirtualItems[" + std::to_string(id) + "].Price is negative (" + std::to_string(it->Price) +
           "); the purchase is refused");
    return;
  }
  if (CurrencyCheck(it->Price, it->Currency)) {
    // Set only once the check has passed, and before the prompt, because the answer finds its item
    // through this index.
    tempID = id;
    ShowItemPurchasePrompt(it->Name, std::to_string(it->Price), it->Identifier, it->Currency);
  } else {
    pb::dialogs().ShowAlert("Purchase Failed",
                            std::string(" You don't have enough ") + CurrencyName(it->Currency) + ".", "Ok");
  }
}

// The name and price are only shown in the question; the amount charged is read from the item
// again on confirmation.
void Vesk_StoreManager::ShowItemPurchasePrompt(const std::string& itemName, const std::string& itemPrice,
                                               const std::string& identifier, CurrencyTypes currency) {
  tempCurrency = currency;
  tempIdentifer = identifier;
  // The answer may come after this store is gone (the run ends, a test): ask through a handle.
  pb::Handle<Vesk_StoreManager> self(this);
  pb::dialogs().ShowDialog(
      "Confirm your purchase",
      "Do you want to buy " + itemName + " for " + itemPrice + " " + CurrencyName(currency) + "?",
      {"Purchase", "Cancel"}, [self](const std::string& caption) {
        if (self) self->ConfirmItemPurchase(caption);
      });
}

// The captions must match the ones given to ShowDialog exactly; another text does nothing. Cancel
// empties the identifier, which makes PurchaseVirtualItem return at its first test.
void Vesk_StoreManager::ConfirmItemPurchase(const std::string& _buttonPressed) {
  if (_buttonPressed == "Purchase") {
    PurchaseVirtualItem();
  } else if (_buttonPressed == "Cancel") {
    tempID = 0;
    tempIdentifer.reset();
  }
}

void Vesk_StoreManager::PurchaseVirtualItem() {
  if (!tempIdentifer) return;
  const VirtualItem* it = item(tempID, "PurchaseVirtualItem");
  if (!it) return;
  // Suppose the player has 150 coins and two prompts for 100 were both accepted: the first leaves
  // 50, and the second fails here because 100 exceeds 50.
  if (tempCurrency == CurrencyTypes::Coins) {
    // The coins may have changed since the prompt was shown (another purchase confirmed first):
    // never take more than the player has.
    if (it->Price < 0 || !CurrencyCheck(it->Price, CurrencyTypes::Coins)) {
      pb::dialogs().ShowAlert("Purchase Failed", std::string(" You don't have enough ") +
                                                     CurrencyName(CurrencyTypes::Coins) + ".", "Ok");
      return;
    }
    SaveData::Instance->UserCoins -= it->Price;
  }
  if (*tempIdentifer == kKnownBullets) pb::log::info("One Hundred Bullets");
  if (GameManager::IsSFXControllerAvailable())
    Vesk_SoundController::Instance()->PlaySingleSFX(SoundType::VirtualItemPurchased);
  // Saved after the deduction, so the stored balance already includes the purchase.
  SaveLoadManager::SaveGame();
  pb::dialogs().ShowAlert("Item Purchased", it->Name + " Added to Your Inventory !", "Ok");
  UpdateCoins();
}

// The label does not follow the balance by itself, so code that changes UserCoins has to call this
// afterwards.
void Vesk_StoreManager::UpdateCoins() {
  if (Coins) Coins->set_text(std::to_string(SaveData::Instance->UserCoins));
  else report("Coins is not set");
}

// The availability test comes first because the controller's handle may be empty and is
// dereferenced without another check.
void Vesk_StoreManager::ButtonPressed() {
  if (GameManager::IsSFXControllerAvailable())
    Vesk_SoundController::Instance()->PlaySingleSFX(SoundType::ButtonPressed);
}

// Turns an index into a pointer into VirtualItems, or logs the caller's name and returns nullptr.
// The pointer holds only until the vector is resized, so it is looked up again at purchase time
// instead of being kept while the prompt is open.
const VirtualItem* Vesk_StoreManager::item(int id, const char* what) const {
  if (id >= 0 && static_cast<std::size_t>(id) < VirtualItems.size()) return &VirtualItems[static_cast<std::size_t>(id)];
  report(std::string(what) + ": id " + std::to_string(id) + " is outside VirtualItems (" +
         std::to_string(VirtualItems.size()) + " items)");
  return nullptr;
}

void Vesk_StoreManager::report(const std::string& problem) const {
  pb::log::error("Vesk_StoreManager on '" + object().name() + "': " + problem);
}
