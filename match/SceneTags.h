#pragma once
// The names and tags the match scene's rules compare, defined once: every combatant carries
// kEnemy, the human player's object is named kPlayer, paintballs carry kPaintball, roaming points
// kDummyEnemy, walls that take paint kWalls, ragdolls kRagdoll. Game code compares against these
// constants only, so a misspelt tag is a compile error instead of a rule that never fires.
#include <string_view>

namespace tags {

inline constexpr std::string_view kEnemy = "enemy";
inline constexpr std::string_view kDummyEnemy = "dummyenemy";
inline constexpr std::string_view kPaintball = "PB";
inline constexpr std::string_view kWalls = "walls";
inline constexpr std::string_view kNonSplashyWalls = "NonSplashywalls";
/// The ragdoll's tag and the tag of its pool.
inline constexpr std::string_view kRagdoll = "raggdoll";

}  // namespace tags

namespace names {

/// The human player's object.
inline constexpr std::string_view kPlayer = "player";
/// The killer's name in kill messages when the human player made the kill.
inline constexpr std::string_view kYou = "YOU";

}  // namespace names

/// Combatants' colliders lie on this physics layer; the bots' sight sphere sees only it.
inline constexpr int kCombatantLayer = 9;
