#include "app/Batch.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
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

constexpr std::string_view kMatchFolderPrefix = "pb-match-";
// Held locked by the process playing in the folder, for as long as the match runs.
constexpr const char* kOwnerFile = "owner.lock";
// A match folder with no owner file yet is being set up (a matter of microseconds), or was left by
// a process killed in between; only the second is this old.
constexpr auto kUnownedFolderAge = std::chrono::minutes(1);

// Whether `folder` takes a match folder: one can be made and removed there.
std::string folder_problem(const std::string& folder) {
  std::string probe = pb::path_join(folder, std::string(kMatchFolderPrefix) + "XXXXXX");
  if (!::mkdtemp(probe.data())) return std::strerror(errno);
  ::rmdir(probe.c_str());
  return {};
}

// The folder the match folders go in: the system's temporary folder ($TMPDIR), or when that cannot
// be used, /tmp and then /var/tmp, saying so once. Empty, with an error logged, when none can.
std::string match_folder_root() {
  std::error_code ec;
  const std::filesystem::path system = std::filesystem::temp_directory_path(ec);
  std::string why;
  if (!ec) {
    why = folder_problem(system.string());
    if (why.empty()) return system.string();
  } else {
    why = ec.message();
  }
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string named = tmpdir && *tmpdir ? "TMPDIR (" + std::string(tmpdir) + ")" : "the temporary folder " + system.string();
  for (const char* fallback : {"/tmp", "/var/tmp"}) {
    if (fallback == system || !folder_problem(fallback).empty()) continue;
    pb::log::warning(named + " cannot hold the matches' folders (" + why + "); they go in " + fallback + " instead");
    return fallback;
  }
  pb::log::error(named + " cannot hold the matches' folders (" + why + "), and neither can /tmp or /var/tmp");
  return {};
}

// Removes the match folders in `root` that no live process owns: left behind by a batch that was
// killed. Only this user's real folders are looked at; links are left alone.
void remove_stale_match_folders(const std::string& root) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& folder = it->path();
    if (!folder.filename().string().starts_with(kMatchFolderPrefix)) continue;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    const std::string owner = pb::path_join(folder.string(), kOwnerFile);
    const int fd = ::open(owner.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    bool stale = false;
    if (fd >= 0) {
      stale = ::flock(fd, LOCK_EX | LOCK_NB) == 0;  // the lock goes with its owner
      ::close(fd);
    } else if (errno == ENOENT) {
      const auto age = std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(st.st_mtime);
      stale = age > kUnownedFolderAge;
    }
    if (!stale) continue;
    std::error_code removed;
    std::filesystem::remove_all(folder, removed);
    if (!removed) pb::log::info("Removed the match folder " + folder.string() + " left behind by a batch that was killed");
  }
}

// A fresh folder in `root` for one match's save and settings, starting from a copy of the real
// save file so the match reads the same progress it would read alone, and owned (locked) by this
// process until it is removed.
class MatchFolder {
 public:
  MatchFolder(const std::string& root, const std::string& real_save) {
    std::string pattern = pb::path_join(root, std::string(kMatchFolderPrefix) + "XXXXXX");
    if (!::mkdtemp(pattern.data())) return;
    path_ = pattern;
    owner_ = ::open(pb::path_join(path_, kOwnerFile).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (owner_ >= 0) ::flock(owner_, LOCK_EX);
    std::error_code ec;
    if (std::filesystem::exists(real_save, ec))
      std::filesystem::copy_file(real_save, pb::path_join(path_, SaveLoadManager::kFileName), ec);
  }
  ~MatchFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    if (owner_ >= 0) ::close(owner_);
  }
  MatchFolder(const MatchFolder&) = delete;
  MatchFolder& operator=(const MatchFolder&) = delete;
  /// Empty when the folder could not be made.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int owner_ = -1;
};

}  // namespace

// The same world, systems and session a single `paintball simulate` run sets up.
struct MatchRun::Parts {
  // Members are destroyed in reverse order: the world is declared first because the systems after
  // it hold references to it and must go before it.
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
  // Another run on this thread may have made its world current since the last step.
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
  // The save adds the coins to what the file holds when it writes, under the save file's lock.
  SaveData::Instance = std::make_shared<SaveData>();
  SaveLoadManager::LoadGame();
  std::int32_t& have = SaveData::Instance->UserCoins;
  have = have > std::numeric_limits<std::int32_t>::max() - coins ? std::numeric_limits<std::int32_t>::max()
                                                                 : have + coins;
  SaveLoadManager::SaveGame();
}

void RunBatch(std::size_t count, const std::function<MatchPlan(std::size_t)>& plan_of, const BatchOptions& options) {
  if (count == 0) return;
  const std::size_t jobs = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(options.jobs, 1)), 1, count);
  const std::string real_save = pb::path_join(pb::persistent_data_path(), SaveLoadManager::kFileName);
  const std::string root = match_folder_root();
  if (!root.empty()) remove_stale_match_folders(root);

  // Outcomes wait in `window` (slot i % size for match i) until every earlier one is delivered; a
  // worker takes match i only once it fits there, so memory does not grow with the matches.
  const std::size_t window_size = 4 * jobs;
  std::vector<std::optional<MatchOutcome>> window(window_size);
  std::mutex lock;
  std::condition_variable changed;
  std::size_t next = 0;       // the next match a worker takes
  std::size_t delivered = 0;  // matches handed to on_outcome
  const auto unstarted = [](const MatchPlan& plan, std::string why) {
    MatchOutcome outcome;
    outcome.error = std::move(why);
    outcome.summary.mode = plan.options.mode;
    outcome.summary.seed = plan.seed;
    outcome.summary.result = "unfinished";
    return outcome;
  };
  const auto work = [&] {
    for (;;) {
      std::size_t i = 0;
      {
        std::unique_lock hold(lock);
        changed.wait(hold, [&] { return next >= count || next < delivered + window_size; });
        if (next >= count) return;
        i = next++;
      }
      const MatchPlan plan = plan_of(i);
      MatchOutcome outcome;
      if (options.stop && options.stop()) {
        outcome = unstarted(plan, "stopped before it began");
      } else if (root.empty()) {
        outcome = unstarted(plan, "no temporary folder for the match's save file");
      } else if (const MatchFolder folder(root, real_save); folder.path().empty()) {
        outcome = unstarted(plan, "no temporary folder for the match's save file in " + root);
      } else {
        outcome = PlayMatch(plan, folder.path(), options.stop);
      }
      const std::lock_guard hold(lock);
      window[i % window_size] = std::move(outcome);
      changed.notify_all();
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(jobs);
  for (std::size_t j = 0; j < jobs; ++j) workers.emplace_back(work);

  for (std::size_t i = 0; i < count; ++i) {
    MatchOutcome o;
    {
      std::unique_lock hold(lock);
      changed.wait(hold, [&] { return window[i % window_size].has_value(); });
      o = std::move(*window[i % window_size]);
      window[i % window_size].reset();
    }
    if (options.save_coins && o.started && o.summary.result != "unfinished" && o.summary.coins > 0)
      AddCoinsToSave(o.summary.coins);
    if (options.on_outcome) options.on_outcome(i, o);
    const std::lock_guard hold(lock);
    delivered = i + 1;
    changed.notify_all();
  }
  for (std::thread& t : workers) t.join();
}

std::vector<MatchOutcome> RunBatch(const std::vector<MatchPlan>& plans, const BatchOptions& options) {
  std::vector<MatchOutcome> outcomes(plans.size());
  BatchOptions keeping = options;
  keeping.on_outcome = [&](std::size_t i, const MatchOutcome& o) {
    if (options.on_outcome) options.on_outcome(i, o);
    outcomes[i] = o;
  };
  RunBatch(plans.size(), [&plans](std::size_t i) { return plans[i]; }, keeping);
  return outcomes;
}

}  // namespace app
