// Matches played by the batch runner: on several threads at once, or stepped in turn on one
// thread, they are the same matches, frame for frame, as played one after another, and every
// match's coins reach the save file.
#include "app/Batch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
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

}  // namespace
