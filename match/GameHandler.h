#pragma once
// The match controller: the match's duration from the mode, the combatants-in-play display, the
// once-a-second timer after the start countdown, the player's kills and kill messages, the end
// of the match (at most once, won or lost), coins, and the pause and end panels' buttons.
#include <cstdint>
#include <string>
#include <utility>

#include "platform/core/Behaviour.h"
#include "platform/core/WorldLocal.h"
#include "platform/core/Handle.h"

namespace pb {
class Object;
class Text;
class Transform;
struct Prefab;
}  // namespace pb

class CombatRecord;

class GameHandler : public pb::Behaviour {
 public:
  static constexpr std::int32_t kFreeForAllSeconds = 150;
  static constexpr std::int32_t kWarSeconds = 240;
  static constexpr std::int32_t kCoinsPerKill = 15;
  /// From the last this many seconds the big countdown replaces the timer.
  static constexpr std::int32_t kCountdownFrom = 24;

  std::int32_t MatchTimeSec = 180;
  std::int32_t pkills = 0;
  std::int32_t totalCoins = 0;
  // The HUD and the player are trees of their own: held by handle, so a rebuilt or destroyed
  // interface reads as empty here instead of dangling.
  pb::Handle<pb::Text> Playerkills;
  pb::Handle<pb::Text> AlivePlayertext;
  pb::Handle<pb::Text> CountDown;
  pb::Handle<pb::Text> killsCount;
  pb::Handle<pb::Text> CoinsCount;
  pb::Handle<pb::Object> PauseMenu;
  pb::Handle<pb::Object> GameMatchEndedMenu;
  pb::Handle<pb::Object> warMenu;  // not used
  std::int32_t PlayerScore = 0;   // not used
  pb::Handle<pb::Transform> canvasPanel_transform;
  const pb::Prefab* Texttemplate = nullptr;
  bool StartMatch = false;
  bool Matchend = false;
  pb::Handle<pb::Text> Showtimer;
  pb::Handle<pb::Object> Player;
  /// The end panel's verdict ("YOU WIN" / "YOU LOSE"), what ended the match ("Time is up",
  /// "Last one standing", "Hit out by <killer>"), the place line and the player's statistics;
  /// each may be left unset.
  pb::Handle<pb::Text> ResultText;
  pb::Handle<pb::Text> CauseText;
  pb::Handle<pb::Text> PlaceText;
  pb::Handle<pb::Text> StatsText;
  /// Who hit the player out last ("" for no one known), and how many bots were still in play
  /// then (-1 while the player has not been hit out); the player's death reports them.
  std::string PlayerKiller;
  int BotsInPlayWhenOut = -1;

  /// How the match ended, for the simulator's summary; None while it runs.
  enum class MatchResult { None, Won, Lost };
  MatchResult Result = MatchResult::None;

  /// The match controller of the loaded scene, cached; nullptr when the scene has none.
  static GameHandler* Instance();

  /// The timer routine: one tick a second of scaled time until the match ends.
  pb::Routine StartCountdown();
  /// One more kill by the player.
  void updatekills();
  /// The player was hit out by `killer` (a combatant's shown name, "" for unknown).
  void PlayerHitOut(const std::string& killer);
  /// Posts "<killer> Killed <Killed>" for 2 seconds.
  void showEnemyDyingMessage(const std::string& killer, const std::string& Killed);
  void gamewin();
  void gamelose();
  void gamePause();
  void gameResume();
  void gameReplay();
  void gotoHome();
  void stopCamMovement();
  void ResetCamMovement();
  void LevelFailedSound();
  void showAd() {}

  /// "02:30" for 150: the minutes after a leading 0, then the seconds in two digits.
  static std::string FormatTime(std::int32_t seconds);
  /// The player's place among every combatant of the match and how many there are; fixed when
  /// the match ends. War ranks by kills (1 is best; a tie shares the better place). Free-for-all
  /// ranks by elimination: the last one standing is 1, the first hit out last; at time-up those
  /// still standing share the places from 2 by kills.
  std::pair<int, int> PlayerPlace() const;

  void awake() override;
  void update() override;

 private:
  void EndMatch(MatchResult result);
  std::pair<int, int> final_place_{0, 0};
  void show_verdict();
  /// Bots still in play (the player's own entry aside).
  int BotsStanding() const;
  static pb::WorldLocal<pb::Handle<GameHandler>> instance;  // one per world
};
