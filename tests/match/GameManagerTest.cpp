/*
 * Checks the session record and the scene names used to move between screens. Each test starts
 * with a new GameManager and its own temporary save folder, so nothing one test changes in the
 * record reaches the next. InitializeGame() ties the record to SaveData: the first call loads the
 * save file or creates one, and later calls must leave the data in use alone.
 */
#include <gtest/gtest.h>

#include "match/GameManager.h"
#include "platform/core/Log.h"
#include "platform/services/Files.h"
#include "progress/SaveData.h"
#include "support/TempDir.h"

namespace {

class GameManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::ResetInstance();
    // Points saving at the temporary folder, which has no save file yet; the test below relies on
    // that when it expects a new one.
    pb::set_persistent_data_path(dir.path());
  }
  test::TempDir dir;
};

TEST_F(GameManagerTest, FirstReadGivesTheInitialRecordAndLaterReadsTheSameOne) {
  GameManager& gm = GameManager::Instance();
  EXPECT_EQ(&gm, &GameManager::Instance());
  EXPECT_FALSE(gm.GameInitialized);
  EXPECT_TRUE(gm.FirstLaunch);
  EXPECT_EQ(gm.CurrentLevel, 1);
  EXPECT_EQ(gm.CurrentPlayer, 0);
  EXPECT_EQ(gm.Score, 0);
  EXPECT_EQ(gm.currentmode, GameModes::none);
  EXPECT_EQ(gm.Objectives, 0);
  EXPECT_EQ(gm.NextSceneToLoad, Scenes::SplashScreen);
  EXPECT_EQ(gm.CurrentGameState, GameManager::GameState::none);
  EXPECT_FALSE(gm.AllowDeath);
  EXPECT_FALSE(gm.Isprotected);
  EXPECT_FALSE(gm._gameHandler);
  EXPECT_EQ(gm.SessionStartScene, Scenes::gameScene);
  EXPECT_EQ(gm.CurrentGameMode, GameMode::LevelMode);
}

TEST_F(GameManagerTest, InitializeGameLoadsTheSaveFileOnlyOnce) {
  pb::LogCapture log;
  GameManager& gm = GameManager::Instance();
  gm.InitializeGame();
  EXPECT_TRUE(gm.GameInitialized);
  EXPECT_TRUE(log.contains("New Save Game File Created"));

  // Changed in memory and not saved, so a second load would lose the 30.
  SaveData::Instance->UserCoins = 30;
  // Holding the pointer keeps the old record alive, so a newly made one could not appear at the
  // same address and pass as unchanged.
  const std::shared_ptr<SaveData> in_use = SaveData::Instance.ptr();
  log.clear();
  gm.InitializeGame();
  EXPECT_EQ(SaveData::Instance.ptr(), in_use);
  EXPECT_EQ(SaveData::Instance->UserCoins, 30);
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(GameManagerTest, ObjectiveCompleteStopsAtZero) {
  GameManager& gm = GameManager::Instance();
  gm.Objectives = 1;
  gm.ObjectiveComplete();
  // One call more than there are objectives; the count must stay at 0 and not reach -1.
  gm.ObjectiveComplete();
  EXPECT_EQ(gm.Objectives, 0);
}

TEST_F(GameManagerTest, SceneNamesAreTheEnumeratorNames) {
  EXPECT_EQ(SceneName(Scenes::gameScene), "gameScene");
  EXPECT_EQ(SceneName(Scenes::ModSelection), "ModSelection");
  // Goes there and back through each scene. This relies on values that run from 0 without gaps and
  // on CharacterSelection being last, so a scene added behind it needs a new end here.
  for (int i = 0; i <= static_cast<int>(Scenes::CharacterSelection); ++i) {
    const auto s = static_cast<Scenes>(i);
    EXPECT_EQ(SceneFromName(SceneName(s)), s);
  }
  // The lookup minds upper and lower case, and an unknown name gives an empty result.
  EXPECT_FALSE(SceneFromName("gamescene"));
  EXPECT_EQ(SceneName(static_cast<Scenes>(static_cast<int>(Scenes::CharacterSelection) + 1)), "");
}

}  // namespace
