#include "combat/BotDifficulty.h"

#include <array>

#include <nlohmann/json.hpp>

#include "match/GameManager.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/services/Files.h"

namespace {

// From Novice to Expert a bot reacts sooner, turns faster, aims closer and settles sooner, sees
// further and wider, fires faster and longer, steps aside further while it fires and goes after
// the player while more are still in play; from Hard on it also leads its shots, chases a target
// it lost, answers every hit, fights the player first and breaks off to cover when hurt (Expert
// patches itself up there faster). Bots fire faster than their gun's own rate from Easy on: the
// player's guns outgun the bots' (the simulator's player aims with the Normal row at its gun's
// rate), and the factor is what makes a level's bots a match for a person. Breaking off matters
// most in free-for-all: a bot that fights on to the end dies with its rival more often than not,
// and the player who waits wins by default; one that breaks off lives to fight the player.
constexpr std::array<BotDifficulty, 5> kLevels = {{
    {.name = "Novice",
     .reactionSeconds = 0.9f,
     .turnRateDegrees = 120.0f,
     .aimErrorStartDegrees = 14.0f,
     .aimErrorSettledDegrees = 5.0f,
     .aimSettleSeconds = 1.6f,
     .sightHalfAngle = 50,
     .sightRadius = 16,
     .fireRateFactor = 0.6f,
     .burstShots = 3,
     .burstPauseSeconds = 1.0f},
    {.name = "Easy",
     .reactionSeconds = 0.6f,
     .turnRateDegrees = 180.0f,
     .aimErrorStartDegrees = 12.0f,
     .aimErrorSettledDegrees = 4.0f,
     .aimSettleSeconds = 1.2f,
     .sightHalfAngle = 60,
     .sightRadius = 20,
     .fireRateFactor = 1.8f,
     .burstShots = 5,
     .burstPauseSeconds = 0.6f,
     .strafeUnits = 0.4f,
     .huntPlayerFrom = 3},
    {.name = "Normal",
     .reactionSeconds = 0.45f,
     .turnRateDegrees = 280.0f,
     .aimErrorStartDegrees = 9.0f,
     .aimErrorSettledDegrees = 3.0f,
     .aimSettleSeconds = 1.0f,
     .sightHalfAngle = 65,
     .sightRadius = 28,
     .fireRateFactor = 2.4f,
     .burstShots = 8,
     .burstPauseSeconds = 0.35f,
     .strafeUnits = 0.6f,
     .huntPlayerFrom = 5},
    {.name = "Hard",
     .reactionSeconds = 0.3f,
     .turnRateDegrees = 380.0f,
     .aimErrorStartDegrees = 6.0f,
     .aimErrorSettledDegrees = 1.8f,
     .aimSettleSeconds = 0.8f,
     .sightHalfAngle = 75,
     .sightRadius = 28,
     .fireRateFactor = 2.7f,
     .burstShots = 10,
     .burstPauseSeconds = 0.25f,
     .strafeUnits = 0.9f,
     .huntPlayerFrom = 6,
     .turnOnAnyAttacker = true,
     .chaseSeconds = 4.0f,
     .retreatBelowHealth = 45.0f,
     .preferPlayer = true,
     .leadTarget = true},
    {.name = "Expert",
     .reactionSeconds = 0.15f,
     .turnRateDegrees = 540.0f,
     .aimErrorStartDegrees = 5.0f,
     .aimErrorSettledDegrees = 0.5f,
     .aimSettleSeconds = 0.6f,
     .sightHalfAngle = 90,
     .sightRadius = 28,
     .fireRateFactor = 4.5f,
     .moveSpeedFactor = 1.3f,
     .strafeUnits = 2.5f,
     .huntPlayerFrom = 7,
     .turnOnAnyAttacker = true,
     .chaseSeconds = 4.0f,
     .retreatBelowHealth = 20.0f,
     .coverHealSeconds = 0.3f,
     .preferPlayer = true,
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
  std::string error;
  const std::optional<nlohmann::json> j = pb::parse_json(json, error);
  if (!j) {
    pb::log::error(std::string(source) + " is not valid JSON; difficulty Normal");
    return fallback;
  }
  if (!j->is_object()) return fallback;
  const auto it = j->find(kKey);
  if (it == j->end()) return fallback;
  if (!it->is_string() || !FindBotDifficulty(it->get<std::string>())) {
    pb::log::error(std::string(source) + ": \"" + kKey +
                   "\" must be \"Novice\", \"Easy\", \"Normal\", \"Hard\" or \"Expert\"; using Normal");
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
