// Any progress record: saving and loading it back gives the same record, and the check passes.
#include <cstdint>
#include <cstring>
#include <string>

#include "Check.h"
#include "MemoryFiles.h"
#include "platform/core/Log.h"
#include "progress/SaveData.h"
#include "progress/SaveLoadManager.h"

namespace {

// Reads the record from the input: 4 bytes of coins, 4 of levels, then one unlock flag a byte.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::int32_t int32() {
    std::uint32_t v = 0;
    const std::size_t n = size < 4 ? size : 4;
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return static_cast<std::int32_t>(v);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::MemoryFiles fs;
  pb::set_files(&fs);
  pb::set_persistent_data_path("/save");

  Reader in{data, size};
  const std::int32_t coins = in.int32();
  const std::int32_t levels = in.int32();
  std::vector<bool> unlocks;
  for (std::size_t i = 0; i < in.size && i < 64; ++i) unlocks.push_back(in.data[i] & 1u);

  SaveData::Instance = std::make_shared<SaveData>(coins, levels, BoolList(unlocks));
  SaveLoadManager::SaveGame();
  SaveData::Instance = std::make_shared<SaveData>();
  pb::LogCapture log;
  SaveLoadManager::LoadGame();
  FUZZ_CHECK(!log.contains("Changes Detected"), "a saved record passes the check");
  FUZZ_CHECK(SaveData::Instance->UserCoins == coins, "coins come back");
  FUZZ_CHECK(SaveData::Instance->LevelUnlocked == levels, "levels come back");
  FUZZ_CHECK(SaveData::Instance->isPlayerUnlocked.items() == unlocks, "unlocks come back");

  pb::set_files(nullptr);
  return 0;
}
