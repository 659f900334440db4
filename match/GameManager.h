#pragma once
// The session record: the player's choices and the state of the current match, carried from
// scene to scene for the whole run. A plain object made on first use and never destroyed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Handle.h"

class GameHandler;

/// Match mode.
enum class GameModes : std::int32_t { none = 0, FFA = 1, WAR = 2 };

/// The kit's play mode.
enum class GameMode : std::int32_t { LevelMode = 0, SurvivalMode = 1 };

/// The application's scenes; each enumerator's name is its scene's name.
enum class Scenes : std::int32_t {
  SplashScreen = 0,
  LoadingScreen = 1,
  ModSelection = 2,
  MainMenu = 3,
  PlayerSelection = 4,
  gameScene = 5,
  // The kit's own screens in this game.
  LevelSelection = 6,
  CharacterSelection = 7,
};

/// The scene name of a Scenes value ("gameScene" for Scenes::gameScene).
std::string_view SceneName(Scenes scene);
/// The Scenes value with this exact name, if any.
std::optional<Scenes> SceneFromName(std::string_view name);

class GameManager {
 public:
  /// State of the current match.
  enum class GameState : std::int32_t { none = 0, GamePaused = 1, GameLose = 2, Gamewin = 3 };

  bool GameInitialized = false;
  bool FirstLaunch = true;
  std::int32_t CurrentLevel = 1;
  std::int32_t CurrentPlayer = 0;
  std::int32_t Score = 0;
  GameModes currentmode = GameModes::none;
  std::int32_t Objectives = 0;
  Scenes NextSceneToLoad = Scenes::SplashScreen;
  GameState CurrentGameState = GameState::none;
  bool AllowDeath = false;
  bool Isprotected = false;
  pb::Handle<GameHandler> _gameHandler;
  Scenes SessionStartScene = Scenes::gameScene;
  GameMode CurrentGameMode = GameMode::LevelMode;
  /// The bots' difficulty level by name ("Novice" to "Expert"; see combat/BotDifficulty.h).
  std::string BotDifficulty = "Normal";
  /// The arena of the next match: a file name under assets/arenas without ".json". Level
  /// selection and `simulate --arena` set it; the match scene reads it when it is built.
  std::string ArenaName = "paint_yard";

  /// The one record; made with the values above on first use.
  static GameManager& Instance();
  /// Starts a fresh record, as at launch (tests, and nothing else).
  static void ResetInstance();

  /// Loads the save record once per run: a new default SaveData::Instance filled from the file.
  void InitializeGame();
  /// One open objective fewer; never below zero.
  void ObjectiveComplete();

  /// True when the sound controller exists and has not been destroyed; kit screens ask this
  /// before each sound request.
  static bool IsSFXControllerAvailable();

  // Hooks kept for the screens that call them; they do nothing.
  void GameLoose(int reasonIndex);
  void SwitchPlayer(int index, bool active);
  void PauseTimer();
  void ResumeTimer();
  void InitializeGC();
};
