/*
 * Keeps one session record per world, made by the first Instance() call, and translates between
 * Scenes values and scene names through one table. InitializeGame uses a flag in that record to
 * load the save only once.
 */
#include "match/GameManager.h"

#include <array>
#include <memory>

#include "match/MatchSounds.h"
#include "platform/core/WorldLocal.h"
#include "progress/SaveData.h"
#include "progress/SaveLoadManager.h"

namespace {

// Indexed by the Scenes value, so the order must match the enum: gameScene is 5 and finds the
// sixth name.
constexpr std::array<std::string_view, 8> kSceneNames = {
    "SplashScreen", "LoadingScreen", "ModSelection", "MainMenu", "PlayerSelection", "gameScene",
    "LevelSelection", "CharacterSelection"};

// One session per world; a world starts with the session its thread had.
pb::WorldLocal<std::shared_ptr<GameManager>> g_session{pb::Inherit::ThreadValue};

std::shared_ptr<GameManager>& instance() { return g_session.get(); }

}  // namespace

std::string_view SceneName(Scenes scene) {
  const auto i = static_cast<std::size_t>(scene);
  // A negative value turns into a huge index, so it too yields an empty name.
  return i < kSceneNames.size() ? kSceneNames[i] : std::string_view{};
}

std::optional<Scenes> SceneFromName(std::string_view name) {
  for (std::size_t i = 0; i < kSceneNames.size(); ++i)
    if (kSceneNames[i] == name) return static_cast<Scenes>(i);
  return std::nullopt;
}

GameManager& GameManager::Instance() {
  auto& record = instance();
  if (!record) record = std::make_shared<GameManager>();
  return *record;
}

// The GameInitialized flag goes with the record, so InitializeGame will load again on the next
// one.
void GameManager::ResetInstance() { instance().reset(); }

void GameManager::InitializeGame() {
  if (GameInitialized) return;
  SaveData::Instance = std::make_shared<SaveData>();
  SaveLoadManager::LoadGame();
  GameInitialized = true;
}

void GameManager::ObjectiveComplete() {
  if (Objectives > 0) --Objectives;
}

bool GameManager::IsSFXControllerAvailable() {
  return match_sounds::Available();
}

void GameManager::GameLoose(int) {}
void GameManager::SwitchPlayer(int, bool) {}
void GameManager::PauseTimer() {}
void GameManager::ResumeTimer() {}
void GameManager::InitializeGC() {}
