/*
 * Steps through parallel weapon lists with one shared index, showcasenumber, and keeps the weapon
 * for the match in the game manager's CurrentPlayer. WeaponShowCase moves the index and sets the
 * buy and play controls from the saved unlock flags; buyPlayer and GiveReward change the save
 * record, write it out and then refresh the coin label. List access goes through entry and flag
 * reads through is_unlocked, so a badly filled scene or a short save gives a logged error instead
 * of an out-of-range read. Notices and rewarded videos finish later, so they reach their objects
 * through handles.
 */
#include "screens/PlayerSelection.h"

#include <limits>

#include "match/GameManager.h"
#include "platform/core/World.h"
#include "platform/services/Advertising.h"
#include "platform/services/Toast.h"
#include "platform/ui/Widgets.h"
#include "progress/SaveData.h"
#include "progress/SaveLoadManager.h"
#include "screens/ProgressSceneLoader.h"
#include "screens/ScreenSupport.h"

namespace {
constexpr const char* kClass = "PlayerSelection";

/// Adds without passing the largest count a save file may hold.
std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
  // The limit is tested by subtraction because a + b itself could overflow. b must not be
  // negative, or the subtraction would overflow instead. With b = 59 the threshold is 2147483588:
  // any larger a gives the maximum, 2147483647.
  return a > std::numeric_limits<std::int32_t>::max() - b ? std::numeric_limits<std::int32_t>::max() : a + b;
}
}  // namespace

void PlayerSelection::awake() {
  // Weapon 0 is the starting choice, matching the default of showcasenumber. The cards themselves
  // stay as the scene set them until the first browse press.
  GameManager::Instance().CurrentPlayer = 0;
  show_coins();
  show_rewarded_button();

  // The weapon lists must match one another; every access is checked as well.
  if (WeaponShowcase.empty()) screens::report(kClass, *this, "WeaponShowcase is empty: there is no weapon to show");
  // A mismatch is logged and the screen carries on. unlockedNotice is not checked because its
  // entries are optional.
  const auto check = [&](const std::vector<pb::Handle<pb::Object>>& list, const char* field) {
    if (list.size() != WeaponShowcase.size())
      screens::report(kClass, *this,
                      std::string(field) + " has " + std::to_string(list.size()) + " entries but WeaponShowcase has " +
                          std::to_string(WeaponShowcase.size()));
  };
  check(BuyButton, "BuyButton");
  check(price, "price");
  check(guns, "guns");
}

pb::Object* PlayerSelection::entry(const std::vector<pb::Handle<pb::Object>>& list, const char* field, int i) const {
  // The sign is tested before the cast, since a negative index would turn into a huge unsigned
  // one. An index out of range and an unset slot are logged differently, but both give nullptr.
  if (i < 0 || static_cast<std::size_t>(i) >= list.size()) {
    screens::report(kClass, *this,
                    std::string(field) + " has no entry " + std::to_string(i) + " (" + std::to_string(list.size()) +
                        " entries)");
    return nullptr;
  }
  pb::Object* o = list[static_cast<std::size_t>(i)].get();
  if (!o) screens::report(kClass, *this, std::string(field) + "[" + std::to_string(i) + "] is not set");
  return o;
}

void PlayerSelection::show_entry(const std::vector<pb::Handle<pb::Object>>& list, const char* field, int i,
                                 bool shown) const {
  if (pb::Object* o = entry(list, field, i)) o->set_active(shown);
}

bool PlayerSelection::is_unlocked(int i, bool& known) const {
  const BoolList& unlocked = SaveData::Instance->isPlayerUnlocked;
  // A false result alone could mean locked or missing, so callers look at known before trusting
  // it.
  known = i >= 0 && static_cast<std::size_t>(i) < unlocked.size();
  if (!known) {
    screens::report(kClass, *this,
                    "weapon " + std::to_string(i) + " has no entry in SaveData isPlayerUnlocked (" +
                        std::to_string(unlocked.size()) + " entries)");
    return false;
  }
  return unlocked[static_cast<std::size_t>(i)];
}

void PlayerSelection::show_coins() const {
  screens::set_label(kClass, *this, coins, "coins", std::to_string(SaveData::Instance->UserCoins));
}

void PlayerSelection::show_rewarded_button() const {
  screens::show(kClass, *this, RewardedButton, "RewardedButton", pb::advertising().IsRewardedVideoAvailable());
}

void PlayerSelection::WeaponShowCase(int i) {
  screens::ButtonSound();
  // With an empty list this is -1, so at index 0 neither browse branch runs.
  const int last = static_cast<int>(WeaponShowcase.size()) - 1;
  // The old weapon's objects are hidden before the index moves, because afterwards the index names
  // the new ones. With four weapons, pressing next at 2 hides entry 2, moves to 3, hides the right
  // button and shows entry 3. A press past either end moves nothing but still refreshes the
  // controls below.
  if (i == 1 && showcasenumber > 0) {
    screens::show(kClass, *this, RightButton, "RightButton", true);
    show_entry(guns, "guns", showcasenumber, false);
    show_entry(WeaponShowcase, "WeaponShowcase", showcasenumber, false);
    --showcasenumber;
    if (showcasenumber == 0) screens::show(kClass, *this, LeftButton, "LeftButton", false);
    show_entry(WeaponShowcase, "WeaponShowcase", showcasenumber, true);
    show_entry(guns, "guns", showcasenumber, true);
  } else if (i == 0 && showcasenumber < last) {
    screens::show(kClass, *this, LeftButton, "LeftButton", true);
    show_entry(guns, "guns", showcasenumber, false);
    show_entry(WeaponShowcase, "WeaponShowcase", showcasenumber, false);
    ++showcasenumber;
    if (showcasenumber == last) screens::show(kClass, *this, RightButton, "RightButton", false);
    show_entry(WeaponShowcase, "WeaponShowcase", showcasenumber, true);
    show_entry(guns, "guns", showcasenumber, true);
  }

  bool known = false;
  const bool unlocked = is_unlocked(showcasenumber, known);
  // Without a flag to go by, the buy controls and CurrentPlayer keep their previous state.
  if (!known) return;
  if (unlocked) {
    // CurrentPlayer follows the weapon on show only when that one is unlocked. On a locked weapon
    // it keeps its earlier value, and hiding the play button is what stops the player from
    // starting there.
    GameManager::Instance().CurrentPlayer = showcasenumber;
    show_entry(BuyButton, "BuyButton", showcasenumber, false);
    show_entry(price, "price", showcasenumber, false);
    screens::show(kClass, *this, playButton, "playButton", true);
  } else {
    show_entry(BuyButton, "BuyButton", showcasenumber, true);
    show_entry(price, "price", showcasenumber, true);
    screens::show(kClass, *this, playButton, "playButton", false);
  }
}

void PlayerSelection::buyPlayer(int gunpack) {
  // Gun pack numbers run one ahead of weapon indexes: pack 2 is weapon 1. Pack, price and save
  // entry are all checked before anything is changed, so a refused purchase leaves coins and
  // unlocks untouched.
  int weapon = 0;
  std::int32_t cost = 0;
  const char* cost_field = "";
  switch (gunpack) {
    case 2:
      weapon = 1;
      cost = gunpack2Price;
      cost_field = "gunpack2Price";
      break;
    case 3:
      weapon = 2;
      cost = gunpack3Price;
      cost_field = "gunpack3Price";
      break;
    case 4:
      weapon = 3;
      cost = gunpack4Price;
      cost_field = "gunpack4Price";
      break;
    default:
      screens::report(kClass, *this, "buyPlayer: gunpack " + std::to_string(gunpack) + " is outside 2..4; nothing is bought");
      screens::ButtonSound();
      return;
  }
  if (cost < 0) {
    // A negative price would pay the player for buying: refuse it.
    screens::report(kClass, *this, std::string(cost_field) + " is negative (" + std::to_string(cost) + "); nothing is bought");
    screens::ButtonSound();
    return;
  }
  bool known = false;
  // known proves that the index lies inside the save's list, which the unlock write below relies
  // on.
  is_unlocked(weapon, known);
  if (!known) {
    screens::ButtonSound();
    return;
  }

  SaveData& save = *SaveData::Instance;
  // Exactly enough is enough: 500 coins at a price of 500 leaves 0. Together with the refusal of
  // negative prices, this keeps the subtraction from going below zero.
  if (save.UserCoins < cost) {
    purchaseSuccess = false;
    start_routine(shownotify());
  } else {
    save.isPlayerUnlocked[static_cast<std::size_t>(weapon)] = true;
    save.UserCoins -= cost;
    show_entry(BuyButton, "BuyButton", weapon, false);
    show_entry(price, "price", weapon, false);
    screens::show(kClass, *this, playButton, "playButton", true);
    // The size is tested first so that a weapon without a notice is not logged as an error by
    // show_entry.
    if (static_cast<std::size_t>(weapon) < unlockedNotice.size())
      show_entry(unlockedNotice, "unlockedNotice", weapon, true);
    purchaseSuccess = true;
  }

  if (purchaseSuccess) {
    screens::PurchaseSound();
    // Saved after both the unlock and the payment are in the record, so the file never holds one
    // without the other.
    SaveLoadManager::SaveGame();
    GameManager::Instance().CurrentPlayer = showcasenumber;
    show_coins();
  } else {
    screens::ButtonSound();
  }
}

void PlayerSelection::set_notify_alpha(float alpha) const {
  // The panel is looked up on each call because it may disappear between two steps of the notice.
  pb::Object* panel = Notification.get();
  if (pb::Image* image = panel ? panel->get<pb::Image>() : nullptr) image->colour.a = alpha;
}

pb::Routine PlayerSelection::shownotify() {
  if (!Notification) {
    screens::report(kClass, *this, "Notification is not set: the short-of-coins notice is not shown");
    co_return;
  }
  if (!Notification->get<pb::Image>()) screens::report(kClass, *this, "Notification has no image to fade");
  if (!notifyText) screens::report(kClass, *this, "notifyText is not set");
  // Resolves the label afresh each time, so no raw pointer is held across a wait.
  const auto words = [this](bool shown) {
    if (pb::Text* t = notifyText.get()) t->enabled = shown;
  };
  const pb::seconds step(kNotifyStepSeconds);

  // Seven waits of 0.5 s follow. The words show at 0, 1 and 2 s and hide at 0.5, 1.5 and 2.5 s,
  // where the panel's alpha drops to 0.7, 0.5 and 0.3; at 3 s it drops to 0.05.
  if (Notification) Notification->set_active(true);
  words(true);
  co_await step;
  words(false);
  set_notify_alpha(0.7f);
  co_await step;
  words(true);
  co_await step;
  words(false);
  set_notify_alpha(0.5f);
  co_await step;
  words(true);
  co_await step;
  words(false);
  set_notify_alpha(0.3f);
  co_await step;
  set_notify_alpha(0.05f);
  co_await step;
  if (Notification) Notification->set_active(false);
  // Restored once the panel is hidden, so the next notice starts opaque and this one does not
  // flash back.
  set_notify_alpha(1.0f);
}

void PlayerSelection::PlayGame() {
  screens::ButtonSound();
  if (GameManager::Instance().CurrentPlayer == -1) return;
  pb::Object* holder = progresLoader.get();
  ProgressSceneLoader* loader = holder ? holder->get<ProgressSceneLoader>() : nullptr;
  if (!loader && holder) loader = holder->get_in_children<ProgressSceneLoader>(true);
  if (loader) {
    loader->loadScene(std::string(SceneName(Scenes::gameScene)));
    return;
  }
  // Without the overlay the match still starts, only without the spinner.
  screens::report(kClass, *this,
                  holder ? "progresLoader carries no ProgressSceneLoader; loading \"gameScene\" directly"
                         : "progresLoader is not set; loading \"gameScene\" directly");
  world().load_scene(SceneName(Scenes::gameScene));
}

void PlayerSelection::goBack() {
  screens::ButtonSound();
  world().load_scene(SceneName(Scenes::ModSelection));
}

void PlayerSelection::showRewardedAd() {
  // The video may close after this screen is gone: the answer goes through a handle.
  pb::Handle<PlayerSelection> self(this);
  pb::advertising().ShowRewardedVideo([self](bool completed, const std::string& advertiser) {
    if (PlayerSelection* screen = self.get()) screen->CompleteMethod(completed, advertiser);
  });
}

void PlayerSelection::CompleteMethod(bool completed, const std::string& advertiser) {
  pb::advertising().ScreenWriteLine("Closed rewarded from: " + advertiser + " -> Completed " +
                                    (completed ? "True" : "False"));
  if (completed) GiveReward();
  else pb::toast::show(world(), "No reward: the break was closed early");
  // Refreshed whatever the outcome, since another video may or may not be available now.
  show_rewarded_button();
}

void PlayerSelection::GiveReward() {
  SaveData& save = *SaveData::Instance;
  const std::int32_t before = save.UserCoins;
  save.UserCoins = saturating_add(save.UserCoins, random().range(kRewardMin, kRewardMax));
  SaveLoadManager::SaveGame();
  show_coins();
  // The note gives the coins really added, not the amount drawn: 10 below the limit, a draw of 47
  // says "+10 coins".
  pb::toast::show(world(), "+" + std::to_string(save.UserCoins - before) + " coins");
}
