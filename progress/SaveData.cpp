#include "progress/SaveData.h"

#include <cstdlib>

namespace {

std::string& integrity_key() {
  static std::string key = [] {
    const char* env = std::getenv("PAINTBALL_SAVE_KEY");
    return std::string(env && *env ? env : SaveData::kDefaultIntegrityKey);
  }();
  return key;
}

}  // namespace

thread_local std::shared_ptr<SaveData> SaveData::Instance = std::make_shared<SaveData>();

const std::string& SaveData::IntegrityKey() { return integrity_key(); }
void SaveData::SetIntegrityKey(std::string key) {
  integrity_key() = key.empty() ? std::string(kDefaultIntegrityKey) : std::move(key);
}

SaveData::SaveData() : Password(IntegrityKey()), isPlayerUnlocked{true, false, false, false} {}

SaveData::SaveData(std::int32_t coins, std::int32_t levels, BoolList players) : SaveData() {
  UserCoins = coins;
  LevelUnlocked = levels;
  isPlayerUnlocked = std::move(players);
}

SaveData SaveData::ClassObject() const {
  return SaveData(Instance->UserCoins, Instance->LevelUnlocked, Instance->isPlayerUnlocked);
}
