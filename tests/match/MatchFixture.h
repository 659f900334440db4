#pragma once
// A world with a fresh session record, save folder and recording advertising service, for tests
// of the match rules.
#include <gtest/gtest.h>

#include "match/GameManager.h"
#include "platform/core/Log.h"
#include "platform/services/Advertising.h"
#include "platform/services/Files.h"
#include "progress/SaveData.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

namespace test {

class MatchFixture : public ::testing::Test {
 protected:
  MatchFixture() {
    GameManager::ResetInstance();
    pb::set_persistent_data_path(dir.path());
    SaveData::Instance = std::make_shared<SaveData>();
    pb::set_advertising(&ads);
  }
  ~MatchFixture() override { pb::set_advertising(nullptr); }

  std::string save_path() const { return dir.file("SaveFile.json"); }

  TempDir dir;
  pb::RecordingAdvertising ads;
  pb::LogCapture log;
  TestWorld world;
};

}  // namespace test
