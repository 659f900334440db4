// Matches played by the batch runner: on several threads at once, or stepped in turn on one
// thread, they are the same matches, frame for frame, as played one after another, and every
// match's coins reach the save file.
#include "app/Batch.h"
#include "app/ReplayPlayer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/services/Dialogs.h"
#include "platform/services/Files.h"
#include "progress/SaveData.h"
#include "progress/SaveLoadManager.h"
#include "support/TempDir.h"

namespace {

// Folds the pose of every active object into a digest at the end of every frame.
class PoseDigest : public pb::Behaviour {
 public:
  std::shared_ptr<std::uint64_t> digest;
  void late_update() override {
    for (pb::Object* o : world().objects()) {
      if (!o || !o->active_in_hierarchy()) continue;
      const glm::vec3 p = o->transform().position();
      std::uint32_t bits[3];
      std::memcpy(bits, &p, sizeof bits);
      for (const std::uint32_t b : bits) *digest = (*digest ^ b) * 1099511628211ull;
    }
  }
};

struct Played {
  std::string summary;
  std::uint64_t digest = 0;
  friend bool operator==(const Played&, const Played&) = default;
};

std::vector<app::MatchPlan> plans(std::vector<std::shared_ptr<std::uint64_t>>& digests) {
  const std::pair<const char*, std::uint64_t> matches[] = {{"ffa", 5}, {"war", 3}, {"ffa", 2}, {"ffa", 9}};
  std::vector<app::MatchPlan> out;
  for (const auto& [mode, seed] : matches) {
    auto digest = std::make_shared<std::uint64_t>(1469598103934665603ull);
    digests.push_back(digest);
    app::MatchPlan plan;
    plan.options.mode = mode;
    plan.seed = seed;
    plan.before_start = [digest](pb::World& w) {
      pb::Object* o = w.create_object("PoseDigest");
      o->add<PoseDigest>()->digest = digest;
      w.keep_across_loads(o);
    };
    out.push_back(std::move(plan));
  }
  return out;
}

class BatchTest : public ::testing::Test {
 protected:
  BatchTest() { pb::set_persistent_data_path(dir.path()); }

  std::vector<Played> play(int jobs) {
    std::vector<std::shared_ptr<std::uint64_t>> digests;
    app::BatchOptions options;
    options.jobs = jobs;
    const auto outcomes = app::RunBatch(plans(digests), options);
    std::vector<Played> played;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      EXPECT_TRUE(outcomes[i].started) << outcomes[i].error;
      played.push_back({app::Simulation::to_json(outcomes[i].summary), *digests[i]});
    }
    return played;
  }
  int saved_coins() {
    SaveData::Instance = std::make_shared<SaveData>();
    SaveLoadManager::LoadGame();
    return SaveData::Instance->UserCoins;
  }

  test::TempDir dir;
};

TEST_F(BatchTest, MatchesOnParallelThreadsAreTheMatchesPlayedInTurn) {
  const std::vector<Played> in_turn = play(1);
  const int coins_after_one_batch = saved_coins();
  const std::vector<Played> side_by_side = play(4);
  EXPECT_EQ(side_by_side, in_turn);

  int coins = 0;
  for (const Played& p : in_turn) coins += nlohmann::json::parse(p.summary)["coins"].get<int>();
  EXPECT_GT(coins, 0) << "the player earned something in these matches";
  EXPECT_EQ(coins_after_one_batch, coins) << "every match's coins in the save file";
  EXPECT_EQ(saved_coins(), 2 * coins);
}

// Two worlds on one thread, stepped frame by frame in turn (a free-for-all and a war match):
// neither sees the other's scene singletons, session, save record or data folder (they used to
// end each other's matches), and both are the matches played one after the other.
TEST_F(BatchTest, MatchesSteppedInTurnOnOneThreadAreTheMatchesPlayedOneAfterAnother) {
  const auto play_two = [](bool in_turn) {
    std::vector<std::shared_ptr<std::uint64_t>> digests;
    std::vector<app::MatchPlan> two = plans(digests);
    two.resize(2);
    test::TempDir folder_a, folder_b;
    std::vector<std::unique_ptr<app::MatchRun>> runs;
    runs.push_back(std::make_unique<app::MatchRun>(two[0], folder_a.path()));
    if (!in_turn)
      while (runs[0]->step()) {
      }
    runs.push_back(std::make_unique<app::MatchRun>(two[1], folder_b.path()));
    for (bool a_on = in_turn, b_on = true; a_on || b_on;) {
      if (a_on) a_on = runs[0]->step();
      if (b_on) b_on = runs[1]->step();
    }
    std::vector<Played> played;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const app::MatchOutcome o = runs[i]->outcome();
      EXPECT_TRUE(o.started) << o.error;
      played.push_back({app::Simulation::to_json(o.summary), *digests[i]});
    }
    return played;
  };
  EXPECT_EQ(play_two(true), play_two(false));
}

// A kill-cam-like pair on one thread: a live match and a second world re-simulating a recording
// of it, stepped frame by frame in turn, each with its own services. Both end as each does alone;
// the re-simulated match saves only into its own memory, and a dialog asked for in either world
// reaches that world's service alone.
TEST_F(BatchTest, ALiveMatchAndASecondWorldReplayingItEachPlayAsIfAlone) {
  std::vector<std::shared_ptr<std::uint64_t>> digests;
  std::vector<app::MatchPlan> war = plans(digests);
  war = {war[1]};
  const std::shared_ptr<std::uint64_t> digest = digests[1];
  war[0].options.record = "kept in memory";  // only switches the recording on: MatchRun writes no file
  const auto play_alone = [&](const std::string& folder) {
    app::MatchRun run(war[0], folder);
    while (run.step()) {
    }
    return std::make_pair(Played{app::Simulation::to_json(run.outcome().summary), *digest}, run.recording());
  };
  test::TempDir alone_folder;
  *digest = 1469598103934665603ull;
  const auto [live_alone, recording] = play_alone(alone_folder.path());
  ASSERT_TRUE(recording.header.finished);

  test::TempDir live_folder;
  *digest = 1469598103934665603ull;
  app::MatchRun live(war[0], live_folder.path());
  pb::RecordingDialogs live_dialogs;
  pb::set_dialogs(live.world(), &live_dialogs);
  app::ReplayPlayer replay(recording);
  std::string error;
  ASSERT_TRUE(replay.start(error)) << error;
  for (bool live_on = true, replay_on = true; live_on || replay_on;) {
    if (live_on) live_on = live.step();
    if (replay_on) replay_on = replay.step();
  }

  EXPECT_EQ((Played{app::Simulation::to_json(live.outcome().summary), *digest}), live_alone);
  EXPECT_EQ(replay.first_divergence(), 0u);
  EXPECT_EQ(app::Simulation::to_json(replay.simulation().summary()), recording.summary);
  EXPECT_EQ(replay.simulation().poses_so_far(), recording.pose_digest);

  // The live match saved its coins in its folder; the replayed one earned them again, into memory.
  EXPECT_TRUE(std::filesystem::exists(live_folder.file(SaveLoadManager::kFileName)));
  EXPECT_FALSE(std::filesystem::exists(dir.file(SaveLoadManager::kFileName))) << "the player's save is untouched";
  replay.world().make_current();
  const std::string replay_save = pb::path_join(pb::persistent_data_path(), SaveLoadManager::kFileName);
  EXPECT_TRUE(pb::files().exists(replay_save)) << "the replayed match saved";
  EXPECT_FALSE(std::filesystem::exists(replay_save)) << "but not on disk";

  pb::dialogs().ShowAlert("Replay", "asked for in the replay", "OK");
  live.world().make_current();
  pb::dialogs().ShowAlert("Live", "asked for in the live match", "OK");
  ASSERT_FALSE(live_dialogs.shown.empty());
  for (const auto& d : live_dialogs.shown) EXPECT_NE(d.title, "Replay");
  EXPECT_EQ(live_dialogs.shown.back().title, "Live");
  pb::set_dialogs(live.world(), nullptr);
}

TEST_F(BatchTest, AStoppedBatchSavesNoCoinsForUnfinishedMatches) {
  std::vector<std::shared_ptr<std::uint64_t>> digests;
  std::atomic<int> polls{0};
  app::BatchOptions options;
  options.jobs = 2;
  options.stop = [&] { return ++polls > 200; };
  std::vector<std::size_t> order;
  options.on_outcome = [&](std::size_t i, const app::MatchOutcome&) { order.push_back(i); };
  const auto outcomes = app::RunBatch(plans(digests), options);
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3}));
  for (const auto& o : outcomes) EXPECT_EQ(o.summary.result, "unfinished");
  EXPECT_EQ(saved_coins(), 0);
}

// A plan whose match cannot start (its arena does not exist): the batch's own work, at once.
app::MatchPlan unplayable(std::uint64_t seed) {
  app::MatchPlan plan;
  plan.options.mode = "ffa";
  plan.options.arena = "no-such-arena";
  plan.seed = seed;
  return plan;
}

// TMPDIR set to `path` while it lives.
class TmpDirSetting {
 public:
  explicit TmpDirSetting(const std::string& path) {
    if (const char* was = std::getenv("TMPDIR")) was_ = was;
    ::setenv("TMPDIR", path.c_str(), 1);
  }
  ~TmpDirSetting() {
    if (was_) ::setenv("TMPDIR", was_->c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
  TmpDirSetting(const TmpDirSetting&) = delete;
  TmpDirSetting& operator=(const TmpDirSetting&) = delete;

 private:
  std::optional<std::string> was_;
};

// Outcomes are handed on in order as they come, and only a few wait for a match held up before
// them: with the first match held, the other worker stops a few matches ahead instead of running
// through the batch (and keeping every outcome until the first is done).
TEST_F(BatchTest, AHeldUpMatchKeepsTheOthersOnlyAFewAhead) {
  constexpr std::size_t kMatches = 1000;
  constexpr int kJobs = 2;
  std::mutex m;
  std::condition_variable more;
  std::size_t taken = 0;
  const auto plan_of = [&](std::size_t i) {
    {
      const std::lock_guard hold(m);
      ++taken;
      more.notify_all();
    }
    app::MatchPlan plan = unplayable(i);
    if (i == 0)
      plan.before_start = [&](pb::World&) {
        std::unique_lock hold(m);
        more.wait_for(hold, std::chrono::seconds(10), [&] { return taken >= 4 * kJobs; });
        hold.unlock();
        // Room for a batch with no bound to run on meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      };
    return plan;
  };
  std::size_t most_ahead = 0;
  std::vector<std::size_t> order;
  app::BatchOptions options;
  options.jobs = kJobs;
  options.on_outcome = [&](std::size_t i, const app::MatchOutcome& o) {
    order.push_back(i);
    EXPECT_EQ(o.summary.seed, i);
    const std::lock_guard hold(m);
    most_ahead = std::max(most_ahead, taken - i);
  };
  app::RunBatch(kMatches, plan_of, options);
  ASSERT_EQ(order.size(), kMatches);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_LT(most_ahead, 50u);
}

// Each match folder is locked by the process playing in it. The next batch removes those a killed
// batch left (unlocked, or never locked and old) and keeps the rest.
TEST_F(BatchTest, MatchFoldersLeftByAKilledBatchAreRemovedAndLiveOnesKept) {
  namespace fs = std::filesystem;
  test::TempDir tmp;
  const TmpDirSetting use(tmp.path());
  const auto folder = [&](const std::string& name) {
    fs::create_directory(tmp.file(name));
    return tmp.file(name);
  };
  test::write_file(folder("pb-match-dead01") + "/owner.lock", "");
  test::write_file(folder("pb-match-dead01") + "/SaveFile.json", "{}");
  test::write_file(folder("pb-match-live01") + "/owner.lock", "");
  const int live = ::open((tmp.file("pb-match-live01") + "/owner.lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  fs::last_write_time(folder("pb-match-old001"), fs::file_time_type::clock::now() - std::chrono::hours(1));
  folder("pb-match-new001");  // being set up by another batch
  test::write_file(folder("target") + "/kept", "");
  fs::create_directory_symlink(tmp.file("target"), tmp.file("pb-match-link01"));

  app::RunBatch({unplayable(1), unplayable(2)}, {});
  ::close(live);

  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(tmp.path())) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"pb-match-link01", "pb-match-live01", "pb-match-new001", "target"}));
  EXPECT_TRUE(fs::exists(tmp.file("target/kept")));
}

}  // namespace
