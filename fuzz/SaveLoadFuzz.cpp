// Any bytes as the save file: loading never crashes and always leaves a file that the next load
// accepts as it is (no digest mismatch, no unreadable file), with the progress in memory equal to
// what the file then holds.
#include <cstdint>
#include <string>

#include "Check.h"
#include "MemoryFiles.h"
#include "platform/core/Log.h"
#include "progress/SaveData.h"
#include "progress/SaveLoadManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::MemoryFiles fs;
  pb::set_files(&fs);
  pb::set_persistent_data_path("/save");
  const std::string path = "/save/SaveFile.json";
  fs.files[path] = std::string(reinterpret_cast<const char*>(data), size);

  SaveData::Instance = std::make_shared<SaveData>();
  SaveLoadManager::LoadGame();
  const SaveData first = *SaveData::Instance;
  FUZZ_CHECK(fs.exists(path), "a load leaves a save file");

  pb::LogCapture log;
  SaveLoadManager::LoadGame();
  FUZZ_CHECK(!log.contains("Changes Detected"), "the file a load leaves passes the next load's check");
  FUZZ_CHECK(!log.contains("not a valid save file"), "the file a load leaves is readable");
  FUZZ_CHECK(SaveData::Instance->UserCoins == first.UserCoins, "coins survive a second load");
  FUZZ_CHECK(SaveData::Instance->LevelUnlocked == first.LevelUnlocked, "levels survive a second load");
  FUZZ_CHECK(SaveData::Instance->isPlayerUnlocked.items() == first.isPlayerUnlocked.items(),
             "unlocks survive a second load");

  pb::set_files(nullptr);
  return 0;
}
