#pragma once
// One combatant's figures for the match: shots fired, hits landed on other combatants, kills,
// deaths and the longest run of kills without dying. The scene puts one on every combatant; the
// combat behaviours keep it, the end panel and the simulator read it.
#include <string>

#include "platform/core/Component.h"

class CombatRecord : public pb::Component {
 public:
  std::string DisplayName;  // "YOU" for the human player, else the bot's name
  int Shots = 0;
  int Hits = 0;
  int Kills = 0;
  int Deaths = 0;
  int Streak = 0;         // kills since the last death
  int LongestStreak = 0;

  /// Hits per shot, 0 before the first shot.
  float Accuracy() const { return Shots > 0 ? static_cast<float>(Hits) / static_cast<float>(Shots) : 0.0f; }
  void AddKill() {
    ++Kills;
    if (++Streak > LongestStreak) LongestStreak = Streak;
  }
  void AddDeath() {
    ++Deaths;
    Streak = 0;
  }
};
