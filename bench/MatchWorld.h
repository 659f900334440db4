#pragma once
// A world holding a simulated match in "gameScene" (physics, navigation, input, the game's
// scenes, a fresh session and a throwaway save folder), for benchmarks of whole matches.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Simulation.h"
#include "match/GameManager.h"
#include "platform/input/Input.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/services/Files.h"
#include "progress/SaveData.h"
#include "scenes/SceneList.h"

namespace bench {

struct MatchWorld {
  /// With `record`, the match is recorded as `simulate --record` does.
  MatchWorld(const char* mode, std::uint64_t seed, bool record = false) {
    dir = (std::filesystem::temp_directory_path() / "pb-bench-match-XXXXXX").string();
    if (!::mkdtemp(dir.data())) std::abort();
    pb::set_persistent_data_path(dir);
    GameManager::ResetInstance();
    SaveData::Instance = std::make_shared<SaveData>();
    scenes::register_all(world);
    GameManager::Instance().InitializeGame();
    options.mode = mode;
    sim = std::make_unique<app::Simulation>(world, input, options, seed);
    sim->set_recording(record);
    std::string error;
    if (!sim->start(error)) std::abort();
  }
  ~MatchWorld() {
    sim.reset();
    std::filesystem::remove_all(dir);
  }
  MatchWorld(const MatchWorld&) = delete;
  MatchWorld& operator=(const MatchWorld&) = delete;

  std::string dir;
  pb::World world;
  pb::PhysicsWorld physics{world};
  pb::Input input{world};
  pb::NavigationSystem navigation{world, nullptr};
  app::SimulateOptions options;
  std::unique_ptr<app::Simulation> sim;
};

}  // namespace bench
