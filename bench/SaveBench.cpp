// A save followed by a load: once against the disk (two fsyncs per save make it durable), once
// against files kept in memory, which shows what the save code itself costs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/services/Files.h"
#include "progress/SaveData.h"
#include "progress/SaveLoadManager.h"

namespace {

// Keeps each file's whole contents in a map keyed by its path, so directories never have to exist
// and nothing outlives the object.
class MemoryFiles : public pb::FileSystem {
 public:
  bool exists(const std::string& path) override { return files_.count(path) != 0; }
  std::optional<std::string> read_all(const std::string& path, std::size_t, std::string&) override {
    // The size limit and the error text are ignored, and at() throws for an unknown path, so a
    // caller must ask exists() first.
    return files_.at(path);
  }
  bool write_atomic(const std::string& path, std::string_view data, std::string&) override {
    // assign can reuse the string's buffer, so repeated saves of similar size need few allocations
    // here.
    files_[path].assign(data);
    return true;
  }
  bool remove(const std::string& path, std::string&) override { return files_.erase(path) != 0; }
  bool rename(const std::string& from, const std::string& to, std::string&) override {
    files_[to] = files_[from];
    files_.erase(from);
    return true;
  }

 private:
  std::map<std::string, std::string> files_;
};

void save_then_load(benchmark::State& state) {
  // Set before the loop so that building the data is not timed.
  SaveData::Instance = std::make_shared<SaveData>(105, 1, BoolList{true, true, false, false});
  for (auto _ : state) {
    SaveLoadManager::SaveGame();
    SaveLoadManager::LoadGame();
  }
}

void BM_SaveThenLoad_Disk(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "pb-bench-XXXXXX").string();
  // mkdtemp replaces the six X's inside dir itself, so dir names the real folder from here on.
  if (!::mkdtemp(dir.data())) {
    state.SkipWithError("no temp folder");
    return;
  }
  pb::set_persistent_data_path(dir);
  save_then_load(state);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveThenLoad_Disk)->Unit(benchmark::kMicrosecond);

void BM_SaveThenLoad_Memory(benchmark::State& state) {
  MemoryFiles memory;
  pb::set_files(&memory);
  pb::set_persistent_data_path("/memory");
  save_then_load(state);
  // The pointer must be withdrawn before memory goes out of scope.
  pb::set_files(nullptr);
}
BENCHMARK(BM_SaveThenLoad_Memory)->Unit(benchmark::kMicrosecond);

}  // namespace
