/*
 * Builds progress records and owns the integrity key they are stamped with. The key lives in one
 * function-local string, chosen on first use and changed through SetIntegrityKey. A record copies
 * the key when it is constructed, so a key change affects later records and leaves existing ones
 * as they were.
 */
#include "progress/SaveData.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Returns a reference so that the setter can replace the stored value. The environment is read
// once, on the first call; later changes to the variable have no effect.
std::string& integrity_key() {
  // A key from the environment that is not fit is refused at start (see IntegrityKeyProblem);
  // here, where no one could be told, it never replaces the default.
  static std::string key = [] {
    const char* env = std::getenv(SaveData::kIntegrityKeyVariable);
    return std::string(env && SaveData::IntegrityKeyProblem(env).empty() ? env : SaveData::kDefaultIntegrityKey);
  }();
  return key;
}

// Number of characters in `text` if it is valid UTF-8 (shortest forms, no surrogates, at most
// U+10FFFF), else -1.
int utf8_length(std::string_view text) {
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    std::uint32_t cp = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      cp = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      cp = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      cp = lead & 0x07u;
    } else {
      return -1;
    }
    // A three-byte lead at index 0 of a two-byte text gives 0 + 2 >= 2 and fails here, before the
    // loop could read past the end.
    if (i + static_cast<std::size_t>(extra) >= text.size()) return -1;  // cut short
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((c & 0xC0) != 0x80) return -1;
      // Each continuation byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9, counted as one
      // character.
      cp = (cp << 6) | (c & 0x3Fu);
    }
    static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // The table is indexed by the number of extra bytes and rejects overlong forms: C0 80 decodes
    // to 0, below the 0x80 a two-byte form must reach.
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    i += 1 + static_cast<std::size_t>(extra);
  }
  return count;
}

}  // namespace

std::string SaveData::IntegrityKeyProblem(std::string_view key) {
  const int length = utf8_length(key);
  if (length < 0) return "is not valid UTF-8 text";
  if (length != kIntegrityKeyLength)
    return "has " + std::to_string(length) + " characters; it must have exactly " +
           std::to_string(kIntegrityKeyLength);
  return {};
}

pb::WorldShared<SaveData> SaveData::Instance{pb::Inherit::ThreadValue,
                                             [] { return std::make_shared<SaveData>(); }};

const std::string& SaveData::IntegrityKey() { return integrity_key(); }
void SaveData::SetIntegrityKey(std::string key) {
  // An empty key restores the built-in default, not the one from the environment.
  integrity_key() = key.empty() ? std::string(kDefaultIntegrityKey) : std::move(key);
}

SaveData::SaveData() : Password(IntegrityKey()), isPlayerUnlocked{true, false, false, false} {}

SaveData::SaveData(std::int32_t coins, std::int32_t levels, BoolList players) : SaveData() {
  UserCoins = coins;
  LevelUnlocked = levels;
  isPlayerUnlocked = std::move(players);
}

// The result has an empty hashedSaveData and takes its Password from the current key, not from
// Instance. Its unlock list is the same list Instance holds.
SaveData SaveData::ClassObject() const {
  return SaveData(Instance->UserCoins, Instance->LevelUnlocked, Instance->isPlayerUnlocked);
}
