#pragma once
// The player's progress: coins, unlocked levels and which weapons or characters are unlocked.
// One live record per world, SaveData::Instance, for the whole run (a world starts with the record
// its thread had, and a match of a batch replaces it with its own); SaveLoadManager stores it on
// disk.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/WorldLocal.h"

/// A list of unlock flags with reference semantics: copies share one list, as the record's
/// ClassObject copy does with Instance.
class BoolList {
 public:
  BoolList() : items_(std::make_shared<std::vector<bool>>()) {}
  BoolList(std::initializer_list<bool> items) : items_(std::make_shared<std::vector<bool>>(items)) {}
  explicit BoolList(std::vector<bool> items)
      : items_(std::make_shared<std::vector<bool>>(std::move(items))) {}

  std::size_t size() const { return items_->size(); }
  bool empty() const { return items_->empty(); }
  std::vector<bool>::reference operator[](std::size_t i) { return (*items_)[i]; }
  bool operator[](std::size_t i) const { return (*items_)[i]; }
  void push_back(bool v) { items_->push_back(v); }
  void clear() { items_->clear(); }
  const std::vector<bool>& items() const { return *items_; }
  /// True when both name the same list (not merely equal contents).
  bool shares_with(const BoolList& other) const { return items_ == other.items_; }

 private:
  std::shared_ptr<std::vector<bool>> items_;
};

class SaveData {
 public:
  /// Mixed into the digest and written to the file; normally the integrity key.
  std::string Password;
  std::int32_t UserCoins = 0;
  std::int32_t LevelUnlocked = 1;
  BoolList isPlayerUnlocked;
  std::string hashedSaveData;

  /// The defaults: the integrity key, 0 coins, 1 level, unlocks true, false, false, false.
  SaveData();
  /// The defaults, then these progress values; keeps (shares) the list it is given.
  SaveData(std::int32_t coins, std::int32_t levels, BoolList players);

  /// A new record from Instance's progress fields (whatever record it is called on).
  SaveData ClassObject() const;

  /// The live record.
  static pb::WorldShared<SaveData> Instance;

  /// The 8-character integrity key every new record gets as its Password. It is a setting: the
  /// environment variable PAINTBALL_SAVE_KEY overrides the default "Pa1ntB4l". Every build that
  /// is to read the same files must use the same key.
  static const std::string& IntegrityKey();
  static void SetIntegrityKey(std::string key);
  static constexpr const char* kDefaultIntegrityKey = "Pa1ntB4l";
  static constexpr const char* kIntegrityKeyVariable = "PAINTBALL_SAVE_KEY";
  static constexpr int kIntegrityKeyLength = 8;
  /// Empty when `key` can be the integrity key: exactly 8 characters of valid UTF-8 (the file
  /// stores it as JSON text, which must hold the same characters the digest covered). Otherwise
  /// what is wrong, to follow the key's name: "is not valid UTF-8 text".
  static std::string IntegrityKeyProblem(std::string_view key);
};
