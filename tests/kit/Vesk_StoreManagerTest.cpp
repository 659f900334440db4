// The kit store: its one instance across scene loads, the item buttons it fills, and purchases
// through the confirmation dialogs, with the coins in memory, on the label and on disk.
#include <gtest/gtest.h>

#include <cstdio>

#include "kit/Vesk_StoreManager.h"
#include "platform/core/Object.h"
#include "support/FrontEndFixture.h"

namespace {

// Each test assigns `store` itself, because the items and the coins differ from test to test. The
// helpers below read that pointer, so they work only after a test has set it.
class StoreTest : public test::FrontEndFixture {
 protected:
  /// A store object holding its panel, coin label and one button per item, as a scene sets it.
  Vesk_StoreManager* make_store(std::vector<VirtualItem> items) {
    // While this scope is open the new components wait to set themselves up. That happens as it
    // closes on return, so the store finds the panel, label and items that are assigned after
    // `add`. Without the scope it would start with empty fields.
    pb::World::BuildScope build(world);
    pb::Object* root = world.create_object("Store");
    root->add<pb::Canvas>();
    auto* made = root->add<Vesk_StoreManager>();
    pb::Object* panel = widget("StorePanel", root);
    made->StorePanel = panel;
    made->Coins = label("Coins", panel);
    // The loop takes each item by reference so that the button is stored in the element that is
    // then moved into the store. The child names Name, Price and Icon must match exactly, since
    // the store finds the parts to fill by name.
    for (VirtualItem& item : items) {
      pb::Object* button = widget(item.Name.c_str(), panel);
      item.ItemButton = button->add<pb::Button>();
      label("Name", button);
      label("Price", button);
      widget("Icon", button)->add<pb::Image>();
    }
    made->VirtualItems = std::move(items);
    return made;
  }
  static VirtualItem item(std::string name, int price, std::string id = "item",
                          CurrencyTypes currency = CurrencyTypes::Coins) {
    VirtualItem v;
    v.Name = std::move(name);
    v.Identifier = std::move(id);
    v.Currency = currency;
    v.Price = price;
    v.Icon = "coin";
    return v;
  }
  // The button is reached through the store's own list, so the check covers what the store really
  // holds. The result of `find` is dereferenced at once, so the child has to exist.
  pb::Object& button_child(int i, const char* child) const {
    return store->VirtualItems[static_cast<std::size_t>(i)].ItemButton->object().transform().find(child)->object();
  }
  /// Opens the panel, as a person must before reaching an item, and clicks item `i`.
  void click_item(int i) const {
    // Set-up leaves the panel hidden, so it is opened first. Passing false leaves the time scale
    // alone. The assertion on the next line ends only this helper when it fails; the calling test
    // carries on.
    if (store->StorePanel && !store->StorePanel->active_self()) store->OpenStore(false);
    ASSERT_TRUE(store->VirtualItems[static_cast<std::size_t>(i)].ItemButton->click());
  }

  // This initializer runs after the base fixture is built and before the test body, so the sound
  // controller is there before any store is made.
  Vesk_SoundController* sound = make_sound_controller();
  Vesk_StoreManager* store = nullptr;
};

TEST_F(StoreTest, SetUpFillsTheButtonsHidesThePanelAndRefreshesTheCoinsAfterTwoSeconds) {
  SaveData::Instance->UserCoins = 120;
  store = make_store({item("Shield", 50), item("Bullets", 75, "onehundred_bullets")});
  EXPECT_EQ(Vesk_StoreManager::Instance(), store);
  EXPECT_FALSE(store->StorePanel->active_self());
  EXPECT_EQ(button_child(1, "Name").get<pb::Text>()->text, "Bullets");
  EXPECT_EQ(button_child(1, "Price").get<pb::Text>()->text, "75");
  EXPECT_EQ(button_child(1, "Icon").get<pb::Image>()->shape, "coin");

  // The label is still empty at 1.9 s and filled at 2.1 s, which brackets the two-second delay.
  // The 120 coins were set before the store was built, so only the delay keeps the label empty.
  world.run_for(1.9);
  EXPECT_EQ(store->Coins->text, "");
  world.run_for(0.2);
  EXPECT_EQ(store->Coins->text, "120");
}

TEST_F(StoreTest, OneStoreForTheRun) {
  store = make_store({item("Shield", 50)});
  EXPECT_TRUE(store->object().is_kept_across_loads());
  // Every load of this scene builds another store with different stock. If a copy took over, the
  // prompt at the end would offer Copy for 1 coin instead of Shield for 50.
  world.register_scene("Shop", [&](pb::World&) { make_store({item("Copy", 1)}); });
  for (int visit = 0; visit < 2; ++visit) {
    world.load_scene_now("Shop");
    world.frames(1);
    EXPECT_EQ(Vesk_StoreManager::Instance(), store);
    EXPECT_EQ(world.find_object_of_type<Vesk_StoreManager>(), store);
  }
  // The store still sells after the loads.
  SaveData::Instance->UserCoins = 50;
  click_item(0);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].message, "Do you want to buy Shield for 50 Coins?");
}

TEST_F(StoreTest, OpeningAndClosingRefreshTheCoinsAndSetTheTimeScale) {
  store = make_store({});
  SaveData::Instance->UserCoins = 7;
  // Half speed is neither of the values the store sets, so each outcome can be told apart: opening
  // with false keeps 0.5, closing sets 1 rather than going back to 0.5, and opening with true
  // stops time at 0.
  world.time().set_time_scale(0.5f);
  store->OpenStore(false);
  EXPECT_TRUE(store->StorePanel->active_self());
  EXPECT_EQ(store->Coins->text, "7");
  EXPECT_EQ(world.time().time_scale(), 0.5f);
  EXPECT_EQ(last_sound(), button_clip);
  store->CloseStore();
  EXPECT_FALSE(store->StorePanel->active_self());
  EXPECT_EQ(world.time().time_scale(), 1.0f);
  store->OpenStore(true);
  EXPECT_EQ(world.time().time_scale(), 0.0f);
}

TEST_F(StoreTest, PurchasesThroughTheDialogs) {
  // The prices sit on the edge of what is affordable: 500 coins for a 500 item leaves 0, while 499
  // is refused without a prompt. A saved 0 differs from -1, which means that no file was written.
  struct Case {
    const char* what;
    int coins;
    VirtualItem item;
    const char* press;  // nullptr: no confirmation dialog expected
    int coins_after;
    int on_disk;  // -1: no save written
    std::vector<std::string> titles;
    std::string last_message;
  };
  const std::vector<Case> cases{
      {"exact coins", 500, item("Armour", 500), "Purchase", 0, 0,
       {"Confirm your purchase", "Item Purchased"}, "Armour Added to Your Inventory !"},
      {"cancelled", 800, item("Armour", 500), "Cancel", 800, -1, {"Confirm your purchase"},
       "Do you want to buy Armour for 500 Coins?"},
      {"too few coins", 499, item("Armour", 500), nullptr, 499, -1, {"Purchase Failed"},
       " You don't have enough Coins."},
      {"other currency", 10000, item("Gem", 5, "gem", CurrencyTypes::Other), nullptr, 10000, -1,
       {"Purchase Failed"}, " You don't have enough Other."},
      {"some other caption", 800, item("Armour", 500), "Later", 800, -1, {"Confirm your purchase"},
       "Do you want to buy Armour for 500 Coins?"},
  };
  store = make_store({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one store and one save path. Without removing the file, a later case would
    // read the 0 saved by the first one instead of -1.
    std::remove(save_path().c_str());
    dialogs.shown.clear();
    SaveData::Instance->UserCoins = c.coins;
    // These items have no button, so the purchase is queued by index instead of clicked. The list
    // holds one item, hence index 0.
    store->VirtualItems = {c.item};
    store->QueuePurchaseVirtualItem(0);
    // A press can succeed with a caption the prompt never offered, such as Later. This shows that
    // the store buys on Purchase alone and not on just any answer.
    if (c.press) EXPECT_TRUE(dialogs.press(c.press));
    else EXPECT_FALSE(dialogs.press("Purchase"));
    std::vector<std::string> titles;
    for (const auto& d : dialogs.shown) titles.push_back(d.title);
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(dialogs.shown.back().message, c.last_message);
    EXPECT_EQ(SaveData::Instance->UserCoins, c.coins_after);
    EXPECT_EQ(coins_on_disk(), c.on_disk);
    // The label and the last sound are checked only after a sale, since in the other cases they
    // may still hold what an earlier case left.
    if (c.on_disk >= 0) {
      EXPECT_EQ(store->Coins->text, std::to_string(c.coins_after));
      EXPECT_EQ(last_sound(), purchase_clip);
    }
  }
}

TEST_F(StoreTest, ThePromptOffersPurchaseThenCancelAndCancelClearsThePendingPurchase) {
  SaveData::Instance->UserCoins = 100;
  store = make_store({item("Shield", 50), item("Helmet", 60, "helmet")});
  // The second item is chosen because its index 1 differs from 0, the value that cancelling puts
  // back.
  click_item(1);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].buttons, (std::vector<std::string>{"Purchase", "Cancel"}));
  EXPECT_EQ(store->tempID, 1);
  EXPECT_EQ(store->tempIdentifer, "helmet");
  dialogs.press("Cancel");
  EXPECT_EQ(store->tempID, 0);
  EXPECT_FALSE(store->tempIdentifer);
  // A confirmation with nothing pending buys nothing.
  store->ConfirmItemPurchase("Purchase");
  EXPECT_EQ(SaveData::Instance->UserCoins, 100);
  EXPECT_EQ(coins_on_disk(), -1);
}

TEST_F(StoreTest, TheBulletsItemIsLoggedBesidesTheNormalPurchase) {
  SaveData::Instance->UserCoins = 100;
  store = make_store({item("Bullets", 30, "onehundred_bullets")});
  click_item(0);
  dialogs.press("Purchase");
  EXPECT_TRUE(log.contains("One Hundred Bullets"));
  // 100 coins less 30 leaves 70 on disk; the repeated confirmation below takes another 30 and
  // leaves 40.
  EXPECT_EQ(coins_on_disk(), 70);
  EXPECT_EQ(dialogs.shown.back().title, "Item Purchased");
  // The pending purchase stays after a purchase: a second confirmation buys again.
  store->ConfirmItemPurchase("Purchase");
  EXPECT_EQ(coins_on_disk(), 40);
}

TEST_F(StoreTest, ACoinCountThatFellSinceThePromptIsNeverOverdrawn) {
  SaveData::Instance->UserCoins = 100;
  store = make_store({item("Shield", 80)});
  click_item(0);
  SaveData::Instance->UserCoins = 50;  // spent elsewhere while the prompt was open
  // The coins are compared with the price again on confirmation: 100 covered 80 when the prompt
  // opened, but 50 no longer does. Going by the first check alone would leave -30.
  dialogs.press("Purchase");
  EXPECT_EQ(SaveData::Instance->UserCoins, 50);
  EXPECT_EQ(dialogs.shown.back().title, "Purchase Failed");
  EXPECT_EQ(coins_on_disk(), -1);
}

TEST_F(StoreTest, BadSceneValuesAreLoggedAndBuyNothing) {
  SaveData::Instance->UserCoins = 100;
  // If it were sold, a price of -40 would raise the count from 100 to 140. The error is logged
  // during set-up, before anything is clicked.
  store = make_store({item("Refund", -40)});
  EXPECT_TRUE(logged_error("VirtualItems[0].Price is negative"));
  click_item(0);
  // With one item only index 0 is valid, so 3 and -1 try both sides of the range.
  store->QueuePurchaseVirtualItem(3);
  store->QueuePurchaseVirtualItem(-1);
  EXPECT_TRUE(logged_error("id 3 is outside VirtualItems"));
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(SaveData::Instance->UserCoins, 100);
}

TEST_F(StoreTest, AStoreMissingItsPanelLabelOrButtonPartsSetsUpAndOpens) {
  {
    // The inner braces close the build scope before the checks, because the set-up that logs these
    // errors runs at that point.
    pb::World::BuildScope build(world);
    store = world.create_object("Store")->add<Vesk_StoreManager>();
    VirtualItem bare = item("Bare", 5);
    bare.ItemButton = world.create_object("bare")->add<pb::Button>();
    store->VirtualItems = {bare, item("NoButton", 5)};
  }
  EXPECT_TRUE(logged_error("StorePanel is not set"));
  EXPECT_TRUE(logged_error("VirtualItems[0].ItemButton has no \"Name\" child"));
  EXPECT_TRUE(logged_error("VirtualItems[1].ItemButton is not set"));
  // The missing coin label is reported when opening tries to refresh it, so this check has to
  // follow the call.
  store->OpenStore(false);
  EXPECT_TRUE(logged_error("Coins is not set"));
  SaveData::Instance->UserCoins = 5;
  ASSERT_TRUE(store->VirtualItems[0].ItemButton->click());  // still wired
  EXPECT_EQ(dialogs.shown.size(), 1u);
}

}  // namespace
