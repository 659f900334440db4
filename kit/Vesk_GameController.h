#pragma once
// Records with which a designer describes the levels of a level-based game: the level's objects
// and brief, where the players appear, items, objectives, a time limit, rewards by completion
// time and the reasons a level is lost, with the widgets of the in-level interface. They are
// authored data: filled in on scene objects, read by nothing in this game. Every record starts
// empty (references absent, numbers zero, flags off).
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kit/Vesk_StoreManager.h"  // CurrencyTypes
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"

namespace Vesk::GameController {

/// The kit's game state (not the session record's GameManager::GameState); no operation uses it.
enum class GameState : std::int32_t { None = 0, GamePaused = 1, GameResumed = 2, GameWin = 3, GameLoose = 4 };

/// Widgets of the in-level interface.
struct GamePlayUI {
  // Generic Dialogues
  pb::Handle<pb::Object> PauseScreen;
  pb::Handle<pb::Object> LevelBrief;
  pb::Handle<pb::Object> SettingsScreen;
  // State Dialogues
  pb::Handle<pb::Object> LevelComplete;
  pb::Handle<pb::Object> LevelFailed;
  pb::Handle<pb::Object> GameComplete;
  pb::Handle<pb::Object> RewardsPanel;
  std::vector<pb::Handle<pb::Text>> RewardsText;
  pb::Handle<pb::Object> ReasonPanel;
  pb::Handle<pb::Image> ReasonIcon;
  pb::Handle<pb::Text> ReasonText;
  // HUD
  pb::Handle<pb::Object> GameTimer;
  pb::Handle<pb::Text> TimerText;
  pb::Handle<pb::Text> BriefingText;
  pb::Handle<pb::Text> ObjectiveText;
};

/// A reference to a scene object's position and rotation.
using PositionReference = pb::Handle<pb::Object>;

struct PlayerSpawn {
  std::int32_t PlayerIndex = 0;
  PositionReference SpawnPoint;
};

struct ItemSpawner {
  pb::Handle<pb::Object> Item;
  PositionReference SpawnPoint;
};

/// An event without arguments; handlers are attached in the scene.
class ObjectiveEvent {
 public:
  void AddListener(std::function<void()> handler) { handlers_.push_back(std::move(handler)); }
  void Invoke() const {
    for (const auto& h : handlers_) h();
  }

 private:
  std::vector<std::function<void()>> handlers_;
};

struct ObjectivesInfo {
  std::string Instruction;
  /// Optional. This object will be deactivated upon objective completion.
  pb::Handle<pb::Object> ObjectiveMarker;
  ObjectiveEvent OnObjectiveComplete;
  /// True when no marker object is assigned.
  bool ShowMarkerInfo() const { return !ObjectiveMarker; }
};

// Time Range
struct RewardInfo {
  std::pair<float, float> MinMaxTime{0.0f, 0.0f};  // the minimum and the maximum of a time range
  std::int32_t RewardAmount = 0;
};

// Reward Info
struct RewardData {
  CurrencyTypes RewardType = CurrencyTypes::Coins;
  std::vector<RewardInfo> RewardConditions;
};

struct LevelData {
  std::string LevelName;
  pb::Handle<pb::Object> LevelObject;
  std::string LevelBrief;
  PlayerSpawn PrimaryPlayer;
  bool EnableSecondaryPlayers = false;
  std::vector<PlayerSpawn> SecondaryPlayers;
  std::vector<ItemSpawner> Items;
  std::vector<ObjectivesInfo> Objectives;
  /// Level Time will not be considered if this field is unchecked.
  bool EnableTimer = false;
  std::int32_t Minutes = 0;  // 0..60
  std::int32_t Seconds = 0;  // 1..60
  bool EnableRewards = false;
  std::vector<RewardData> LevelRewards;

  std::string GetLevelName() const { return LevelName; }
  bool IsSecondaryPlayersEnabled() const { return EnableSecondaryPlayers; }
  bool IsTimerEnabled() const { return EnableTimer; }
  bool IsRewardsEnabled() const { return EnableRewards; }
};

/// A player of the level (not the character selection's record of the same name).
struct PlayerAttributes {
  pb::Handle<pb::Object> PlayerObject;
  /// A group of on-screen controls shown, hidden and made non-interactive together.
  pb::Handle<pb::CanvasGroup> PlayerControls;
  std::string GetPlayerName() const {
    const pb::Object* o = PlayerObject.get();
    return o ? o->name() : "No Player Assigned !";
  }
};

struct GameOverReason {
  std::string Icon;    // the picture's name
  std::string Reason;
};

}  // namespace Vesk::GameController

/// The kit's in-level controller; it has no fields or operations of its own.
class Vesk_GameController : public pb::Behaviour {};
