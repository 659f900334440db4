#include "app/Batch.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "match/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/services/Files.h"
#include "progress/SaveData.h"
#include "progress/SaveLoadManager.h"
#include "scenes/SceneList.h"

namespace app {
namespace {

constexpr const char* kSaveFile = "SaveFile.json";

// A fresh folder for one match's save and settings, starting from a copy of the real save file so
// the match reads the same progress it would read alone.
std::string make_match_folder(const std::string& real_save) {
  std::string pattern = (std::filesystem::temp_directory_path() / "pb-match-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return {};
  std::error_code ec;
  if (std::filesystem::exists(real_save, ec))
    std::filesystem::copy_file(real_save, pb::path_join(pattern, kSaveFile), ec);
  return pattern;
}

// Holds an exclusive lock on a file for as long as it lives.
class FileLock {
 public:
  explicit FileLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace

// The same world, systems and session a single `paintball simulate` run sets up.
struct MatchRun::Parts {
  pb::World world;
  pb::PhysicsWorld physics{world};
  pb::Input input{world};
  pb::NavigationSystem navigation{world, nullptr};
  std::optional<Simulation> sim;
};

MatchRun::MatchRun(const MatchPlan& plan, const std::string& data_folder) : parts_(std::make_unique<Parts>()) {
  pb::World& world = parts_->world;
  world.make_current();  // the session, save record and folder below are this world's
  pb::set_local_data_path(data_folder);
  scenes::register_all(world);
  GameManager::ResetInstance();
  SaveData::Instance = std::make_shared<SaveData>();
  world.random().reseed(plan.seed);
  GameManager::Instance().InitializeGame();
  if (plan.before_start) plan.before_start(world);
  Simulation& sim = parts_->sim.emplace(world, parts_->input, plan.options, plan.seed);
  sim.set_recording(!plan.options.record.empty());
  start_.started = sim.start(start_.error);
  if (!start_.started) {
    start_.summary.mode = plan.options.mode;
    start_.summary.seed = plan.seed;
    start_.summary.result = "unfinished";
  }
}

MatchRun::~MatchRun() {
  parts_->world.make_current();
  parts_->sim.reset();
}

pb::World& MatchRun::world() { return parts_->world; }

bool MatchRun::step() {
  if (!start_.started) return false;
  parts_->world.make_current();
  return parts_->sim->step();
}

MatchOutcome MatchRun::outcome() const {
  MatchOutcome out = start_;
  if (out.started) {
    parts_->world.make_current();
    out.summary = parts_->sim->summary();
  }
  return out;
}

Replay MatchRun::recording() const {
  parts_->world.make_current();
  return parts_->sim->recording();
}

MatchOutcome PlayMatch(const MatchPlan& plan, const std::string& data_folder,
                       const std::function<bool()>& stop) {
  MatchRun run(plan, data_folder);
  while ((!stop || !stop()) && run.step()) {
  }
  MatchOutcome outcome = run.outcome();
  if (outcome.started && !plan.options.record.empty()) {
    if (std::string error; !WriteReplayFile(plan.options.record, run.recording(), error))
      outcome.record_error = error;
  }
  return outcome;
}

void AddCoinsToSave(int coins) {
  const std::string folder = pb::persistent_data_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const FileLock lock(pb::path_join(folder, std::string(kSaveFile) + ".lock"));
  if (!lock.held()) pb::log::warning("Save file lock in " + folder + " cannot be taken; saving without it");
  SaveData::Instance = std::make_shared<SaveData>();
  SaveLoadManager::LoadGame();
  std::int32_t& have = SaveData::Instance->UserCoins;
  have = have > std::numeric_limits<std::int32_t>::max() - coins ? std::numeric_limits<std::int32_t>::max()
                                                                 : have + coins;
  SaveLoadManager::SaveGame();
}

std::vector<MatchOutcome> RunBatch(const std::vector<MatchPlan>& plans, const BatchOptions& options) {
  const std::size_t n = plans.size();
  std::vector<MatchOutcome> outcomes(n);
  if (n == 0) return outcomes;
  const std::size_t jobs = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(options.jobs, 1)), 1, n);
  const std::string real_save = pb::path_join(pb::persistent_data_path(), kSaveFile);

  std::mutex lock;
  std::condition_variable finished;
  std::vector<bool> done(n, false);
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < n; i = next++) {
      MatchOutcome outcome;
      if (options.stop && options.stop()) {
        outcome.error = "stopped before it began";
        outcome.summary.mode = plans[i].options.mode;
        outcome.summary.seed = plans[i].seed;
        outcome.summary.result = "unfinished";
      } else if (const std::string folder = make_match_folder(real_save); folder.empty()) {
        outcome.error = "no temporary folder for the match's save file";
        outcome.summary.mode = plans[i].options.mode;
        outcome.summary.seed = plans[i].seed;
        outcome.summary.result = "unfinished";
      } else {
        outcome = PlayMatch(plans[i], folder, options.stop);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
      }
      const std::lock_guard hold(lock);
      outcomes[i] = std::move(outcome);
      done[i] = true;
      finished.notify_all();
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(jobs);
  for (std::size_t j = 0; j < jobs; ++j) workers.emplace_back(work);

  for (std::size_t i = 0; i < n; ++i) {
    {
      std::unique_lock hold(lock);
      finished.wait(hold, [&] { return done[i]; });
    }
    const MatchOutcome& o = outcomes[i];  // written once, before done[i]
    if (options.save_coins && o.started && o.summary.result != "unfinished" && o.summary.coins > 0)
      AddCoinsToSave(o.summary.coins);
    if (options.on_outcome) options.on_outcome(i, o);
  }
  for (std::thread& t : workers) t.join();
  return outcomes;
}

}  // namespace app
