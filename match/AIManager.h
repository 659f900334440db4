#pragma once
// The roster of a match: spawn points and their taken flags, bot templates and free names, the
// human player's objects, the roaming targets, and the list of combatants in play that the match
// controller counts and the bots search.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/WorldLocal.h"
#include "platform/core/Handle.h"
#include "platform/core/Prefab.h"

namespace pb {
class Object;
class Text;
class Transform;
}  // namespace pb

class AIManager : public pb::Behaviour {
 public:
  std::vector<std::string> BallColors;            // not used
  std::vector<std::string> Enemynames;            // names still free for bots
  std::vector<const pb::Prefab*> enemiesTemplates;
  std::vector<pb::Handle<pb::Object>> dummyEnemies;  // roaming targets
  std::array<std::int32_t, 2> TargetType{};       // not used
  pb::Handle<pb::Object> heroplayer;
  pb::Handle<pb::Object> heroplayerTarget;
  /// Combatants in play: spawned bots in spawn order, then the player's entry.
  std::vector<pb::Handle<pb::Object>> EnemiesList;
  bool ListCreatedBool = false;
  pb::Handle<pb::Text> CountDown;  // on the HUD, a tree of its own
  const pb::Prefab* Texttemplate = nullptr;
  pb::Handle<pb::Transform> canvasPanel_transform;  // on the HUD
  std::vector<pb::Handle<pb::Object>> spawnPoints;
  std::vector<bool> available;  // one per spawn point
  /// Whether the scene's creation places the player and runs the start countdown with its bots;
  /// off for scenes that place their combatants themselves (the target range).
  bool RunStartSequence = true;

  /// The roster of the loaded scene, cached; nullptr when the scene has none.
  static AIManager* Instance();

  /// A roaming target drawn uniformly from dummyEnemies; `Gobject` does not matter. nullptr (and
  /// a logged error) when the list is empty.
  pb::Object* AssignTarget3(pb::Object* Gobject);
  bool getbool() const { return ListCreatedBool; }
  /// Whether combatants may fight: from the moment the start countdown releases the player
  /// (everyone at once), or at once in a scene that runs no start sequence.
  bool FightingReleased() const { return ListCreatedBool || !RunStartSequence; }

  // The start of a match -----------------------------------------------------------------------
  /// Bots spawned in each step of the start countdown ("3", "2", "1").
  static constexpr int kBotsPerStep[3] = {3, 2, 1};
  static constexpr float kWalkingSpeed = 4.0f;
  static constexpr float kRunningSpeed = 8.0f;
  static constexpr float kMessageSeconds = 2.0f;
  /// A bot joins no nearer the player than this while a farther spawn point is free (units): a
  /// neighbour a few steps away would meet the player the moment fighting is released.
  static constexpr float kSpawnClearance = 18.0f;

  /// Puts the player on a drawn spawn point, unless that point is taken.
  void spawnPlayer();
  /// The start countdown: "3", "2", "1", "GO!" a second apart, with six bots joining.
  pb::Routine putwait();
  /// Clones a bot onto a free spawn point (one kSpawnClearance from the player while there is
  /// one) and gives it a free name.
  void SpawnEnemy();
  /// Posts "<name> joined the Game" for 2 seconds.
  void showJoiningMessage(const std::string& name);

  void awake() override;

 private:
  void set_player_frozen(bool frozen);
  static pb::WorldLocal<pb::Handle<AIManager>> instance;  // one per world
};
