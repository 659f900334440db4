#pragma once
// Bot difficulty as data: each named level is one row of how quickly a bot reacts, how fast it
// turns, how its aim settles on a target, how far and wide it sees, how it fires, and which
// behaviours beyond the baseline it has. A bot takes its row at creation and again at every
// respawn; the simulator's player aims with the "Normal" row whatever the bots' level.
//
// The chosen level's name is the session's `BotDifficulty` (GameManager); the windowed game reads
// it from the "difficulty" key of settings.json (LoadDifficultySetting) and `paintball simulate
// --difficulty NAME` sets it directly.
#include <span>
#include <string>
#include <string_view>

struct BotDifficulty {
  std::string_view name;
  /// Seconds from first seeing a new target to the first shot at it [Limit: >= 0].
  float reactionSeconds = 0.0f;
  /// How fast the body turns to face what it fights, degrees a second [Limit: > 0].
  float turnRateDegrees = 360.0f;
  /// The aim error: this wide (degrees off the line) when a target comes into view, narrowing
  /// to the settled error with this time constant while the target stays in view.
  float aimErrorStartDegrees = 0.0f;
  float aimErrorSettledDegrees = 0.0f;
  float aimSettleSeconds = 1.0f;
  /// Sight cone half-angle (degrees) and sight radius (units).
  int sightHalfAngle = 75;
  int sightRadius = 26;
  /// The gun's fire rate is multiplied by this [Limit: > 0].
  float fireRateFactor = 1.0f;
  /// Fire discipline: bursts of this many shots (0: no bursts, it fires as fast as the gun
  /// allows), with this pause after each.
  int burstShots = 0;
  float burstPauseSeconds = 0.0f;
  /// Its walking speed is multiplied by this [Limit: > 0].
  float moveSpeedFactor = 1.0f;
  /// Steps from side to side this far while it fires, as a player dodges (units; 0: stands).
  float strafeUnits = 0.0f;
  /// With this many or fewer combatants in play (the player among them) a bot that looks for a
  /// new target goes after the human player; 2, the least, leaves the hunt to the last bot.
  int huntPlayerFrom = 2;
  /// Turns on any attacker that hits it, from any side and at any distance.
  bool turnOnAnyAttacker = false;
  /// Walks to where a target was last seen for this long before giving it up (seconds; 0: gives
  /// it up at once, as the baseline does).
  float chaseSeconds = 0.0f;
  /// Below this health (of 100) in a fight it breaks off to cover out of the threat's sight and
  /// waits there, healing as at a roaming point once every coverHealSeconds, for up to
  /// kRetreatSeconds (0: fights on to the end, as the baseline does).
  float retreatBelowHealth = 0.0f;
  /// Seconds between heals while it waits in cover [Limit: > 0].
  float coverHealSeconds = 1.0f;
  /// With the human player and a bot both in clear view, it fights the player.
  bool preferPlayer = false;
  /// Aims where a moving target will be when the ball arrives.
  bool leadTarget = false;
};

inline constexpr std::string_view kDefaultDifficulty = "Normal";

/// Every level, easiest first: "Novice", "Easy", "Normal", "Hard", "Expert".
std::span<const BotDifficulty> BotDifficulties();
/// The level of this exact name; nullptr when there is none.
const BotDifficulty* FindBotDifficulty(std::string_view name);
/// The level the session has chosen; "Normal" (with a logged error) when its name is unknown.
const BotDifficulty& CurrentBotDifficulty();

/// The "difficulty" of settings.json in `folder`: a level name. "Normal" when the file or the key
/// is missing; an unknown name or a value of the wrong type is logged (naming the file and the key)
/// and reads as "Normal".
std::string LoadDifficultySetting(const std::string& folder);
/// The same from the file's text; `source` names it in log lines.
std::string ParseDifficultySetting(std::string_view json, std::string_view source);
