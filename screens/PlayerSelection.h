#pragma once
// The weapon selection screen ("PlayerSelection"): browse the guns one at a time, buy locked ones
// with coins, earn coins with rewarded videos, and start the match with the gun on show. The gun
// for the match goes into the session record; coins and unlocks go into the save record, saved
// at once after each change.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace pb {
class Object;
class Text;
}  // namespace pb

class PlayerSelection : public pb::Behaviour {
 public:
  /// Every step of the short-of-coins notification lasts this long (scaled seconds).
  static constexpr float kNotifyStepSeconds = 0.5f;
  /// A completed rewarded video pays a whole number of coins in [min, max).
  static constexpr int kRewardMin = 40;
  static constexpr int kRewardMax = 60;

  bool purchaseSuccess = false;  // outcome of the last purchase attempt
  pb::Handle<pb::Text> coins;
  pb::Handle<pb::Object> progresLoader;  // carries the ProgressSceneLoader
  std::int32_t showcasenumber = 0;       // index of the weapon on show
  std::int32_t gunpack2Price = 500;      // weapon 1
  std::int32_t gunpack3Price = 1000;     // weapon 2
  std::int32_t gunpack4Price = 1500;     // weapon 3
  pb::Handle<pb::Object> RightButton;
  pb::Handle<pb::Object> LeftButton;
  // One entry per weapon, all in the order of SaveData::isPlayerUnlocked.
  std::vector<pb::Handle<pb::Object>> WeaponShowcase;
  std::vector<pb::Handle<pb::Object>> BuyButton;
  std::vector<pb::Handle<pb::Object>> price;
  std::vector<pb::Handle<pb::Object>> guns;
  pb::Handle<pb::Object> playButton;
  pb::Handle<pb::Object> Notification;  // panel with an image, shown when coins are short
  pb::Handle<pb::Text> notifyText;
  pb::Handle<pb::Object> RewardedButton;
  /// One per weapon, optional: the word shown on its card once it has been bought ("Hornet
  /// unlocked!"). A weapon without an entry is bought without a word.
  std::vector<pb::Handle<pb::Object>> unlockedNotice;

  /// The browse buttons: 1 shows the previous weapon, 0 the next; both refresh the buy controls.
  void WeaponShowCase(int i);
  /// A buy button: 2, 3 or 4 buys weapon 1, 2 or 3 at its gun pack's price.
  void buyPlayer(int gunpack);
  /// The play button: loads "gameScene" in the background through the progress loader.
  void PlayGame();
  /// The back button: "ModSelection".
  void goBack();
  /// The rewarded-video button.
  void showRewardedAd();
  /// Called when a rewarded video closes.
  void CompleteMethod(bool completed, const std::string& advertiser);
  /// 40 to 59 coins, saved at once and said in a note ("+47 coins"); a video closed early says
  /// that it paid nothing.
  void GiveReward();

  /// Shows the notification and blinks its words three times while the panel fades out (3.5 s).
  pb::Routine shownotify();

  void awake() override;

 private:
  /// Entry `i` of a weapon list, or nullptr with a logged error naming the list.
  pb::Object* entry(const std::vector<pb::Handle<pb::Object>>& list, const char* field, int i) const;
  void show_entry(const std::vector<pb::Handle<pb::Object>>& list, const char* field, int i, bool shown) const;
  /// The unlock flag of weapon `i`; `known` is false, with a logged error, when the save has none.
  bool is_unlocked(int i, bool& known) const;
  void set_notify_alpha(float alpha) const;
  void show_coins() const;
  void show_rewarded_button() const;
};
