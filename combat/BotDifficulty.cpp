/*
 * Turns a difficulty name into a row of a constant table, and reads that name from the settings
 * file. LoadDifficultySetting fetches the text and ParseDifficultySetting checks it against the
 * table, while CurrentBotDifficulty looks up the session's name when a row is wanted. Unusable
 * input ends in kDefaultDifficulty instead of an error for the caller. The table is static, so
 * pointers, references and spans to its rows stay valid.
 */
#include "combat/BotDifficulty.h"

#include <array>

#include <nlohmann/json.hpp>

#include "match/GameManager.h"
#include "platform/core/Log.h"
#include "platform/services/Files.h"

namespace {

// Easy sees less, reacts late, sprays wide and fires slower; Hard sees further, reacts fast, leads
// its shots, chases and answers every hit.
constexpr std::array<BotDifficulty, 3> kLevels = {{
    {.name = "Easy",
     .reactionSeconds = 1.0f,
     .aimSpreadDegrees = 7.0f,
     .sightHalfAngle = 45,
     .sightRadius = 16,
     .fireRateFactor = 0.5f},
    {.name = "Normal", .sightHalfAngle = 75, .sightRadius = 26},
    {.name = "Hard",
     .reactionSeconds = 0.0f,
     .aimSpreadDegrees = 0.0f,
     .sightHalfAngle = 85,
     .sightRadius = 30,
     .fireRateFactor = 1.25f,
     .turnOnAnyAttacker = true,
     .chaseSeconds = 4.0f,
     .leadTarget = true},
}};

constexpr std::size_t kMaxSettingsBytes = 64 * 1024;
constexpr const char* kSettingsFile = "settings.json";
constexpr const char* kKey = "difficulty";

}  // namespace

std::span<const BotDifficulty> BotDifficulties() { return kLevels; }

const BotDifficulty* FindBotDifficulty(std::string_view name) {
  // The match is exact and case-sensitive: "Hard" finds a row, "hard" gives nullptr.
  for (const BotDifficulty& level : kLevels)
    if (level.name == name) return &level;
  return nullptr;
}

const BotDifficulty& CurrentBotDifficulty() {
  const std::string& name = GameManager::Instance().BotDifficulty;
  if (const BotDifficulty* level = FindBotDifficulty(name)) return *level;
  pb::log::error("GameManager: BotDifficulty '" + name + "' is not a difficulty level; using Normal");
  // Storing the default means later calls find a valid name and do not log again. name refers to
  // this same string, so the message has to be built before the assignment.
  GameManager::Instance().BotDifficulty = std::string(kDefaultDifficulty);
  // Dereferenced unchecked, so kLevels must keep a row named kDefaultDifficulty.
  return *FindBotDifficulty(kDefaultDifficulty);
}

std::string ParseDifficultySetting(std::string_view json, std::string_view source) {
  const std::string fallback(kDefaultDifficulty);
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(json);
  } catch (const nlohmann::json::exception&) {  // bad syntax, a number too large for a double, ...
    pb::log::error(std::string(source) + " is not valid JSON; difficulty Normal");
    return fallback;
  }
  if (!j.is_object()) return fallback;
  const auto it = j.find(kKey);
  if (it == j.end()) return fallback;
  // The type is tested first because get<std::string>() throws on a non-string: a value of 2 stops
  // at is_string().
  if (!it->is_string() || !FindBotDifficulty(it->get<std::string>())) {
    pb::log::error(std::string(source) + ": \"" + kKey +
                   "\" must be \"Easy\", \"Normal\" or \"Hard\"; using Normal");
    return fallback;
  }
  return it->get<std::string>();
}

std::string LoadDifficultySetting(const std::string& folder) {
  const std::string path = pb::path_join(folder, kSettingsFile);
  pb::FileSystem& fs = pb::files();
  // A missing file is an ordinary case and is not logged, unlike one that exists but cannot be
  // read.
  if (!fs.exists(path)) return std::string(kDefaultDifficulty);
  std::string error;
  const auto text = fs.read_all(path, kMaxSettingsBytes, error);
  if (!text) {
    pb::log::error("Could not read " + path + ": " + error + "; difficulty Normal");
    return std::string(kDefaultDifficulty);
  }
  return ParseDifficultySetting(*text, path);
}
