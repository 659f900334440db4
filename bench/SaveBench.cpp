// A save followed by a load of the real save file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "platform/services/Files.h"
#include "progress/SaveData.h"
#include "progress/SaveLoadManager.h"

namespace {

void BM_SaveThenLoad(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "pb-bench-XXXXXX").string();
  if (!::mkdtemp(dir.data())) {
    state.SkipWithError("no temp folder");
    return;
  }
  pb::set_persistent_data_path(dir);
  SaveData::Instance = std::make_shared<SaveData>(105, 1, BoolList{true, true, false, false});
  for (auto _ : state) {
    SaveLoadManager::SaveGame();
    SaveLoadManager::LoadGame();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveThenLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
