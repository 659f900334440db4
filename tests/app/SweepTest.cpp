// The sweep's sums: which matches count as won, the per-minute figures, the worst stand-off, and
// matches that could not be played.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/Sweep.h"

namespace {

// Checks the sweep's planning and arithmetic without playing a match. Hand-made summaries stand in
// for played ones, so the expected figures can be worked out on paper. The job list and the result
// list run in parallel: a summary is credited to the mode, arena and level of the job at the same
// index. The later tests take the estimate functions on their own, then go from command-line
// arguments to the list of jobs they select.
app::SimulationSummary played(const char* result, int place, int kills, double seconds, int bot_frags,
                              double alive, int shots, int hits, double standoff) {
  app::SimulationSummary s;
  s.result = result;
  s.place = place;
  s.kills = kills;
  s.play_seconds = seconds;
  s.bot_frags = bot_frags;
  s.bot_alive_seconds = alive;
  s.bot_shots = shots;
  s.bot_hits = hits;
  s.longest_standoff = standoff;
  return s;
}

TEST(SweepTest, JobsCoverEveryModeArenaAndLevelAndTheTableSumsThem) {
  const std::vector<app::MatchJob> jobs = app::SweepJobs(2, {"a", "b"});
  ASSERT_EQ(jobs.size(), 2u * 2u * 5u * 2u);
  // The seed varies fastest, so the two matches of one cell sit side by side; the results below
  // are placed by that order.
  EXPECT_EQ(jobs[0].seed, 1u);
  EXPECT_EQ(jobs[1].seed, 2u);
  EXPECT_EQ(jobs[1].options.weapon, 1) << "the gun cycles with the seed";

  // Filler for the other cells: lost matches of 60 seconds, long enough to give the rates a time
  // to divide by.
  std::vector<app::SimulationSummary> results(jobs.size(), played("lose", 3, 0, 60, 0, 60, 0, 0, 0));
  // ffa, arena a, Novice: one win, one failure.
  results[0] = played("win", 1, 3, 60, 6, 300, 100, 40, 2.0);
  results[1] = played("failed", 1, 0, 0, 0, 0, 0, 0, 0);
  // war, arena a, Novice: won by the rules both times, but first by kills only once.
  const std::size_t war = 2u * 5u * 2u;
  // Index 20 is the first war job: 2 arenas by 5 levels by 2 seeds of ffa come before it.
  results[war] = played("win", 1, 4, 240, 10, 1200, 200, 50, 4.0);
  results[war + 1] = played("win", 2, 2, 240, 14, 1200, 200, 70, 1.0);

  const app::SweepResult r = app::SummariseSweep(jobs, results);
  ASSERT_EQ(r.rows.size(), 20u);
  const app::SweepRow& ffa = r.rows[0];
  EXPECT_EQ(ffa.mode, "ffa");
  // The failed match is counted apart. Its place of 1 and its zero seconds stay out of the
  // figures, so the win rate is 1 of 1.
  EXPECT_EQ(ffa.matches, 1);
  EXPECT_EQ(ffa.failed, 1);
  EXPECT_DOUBLE_EQ(ffa.win_rate.value, 1.0);
  EXPECT_DOUBLE_EQ(ffa.kills_per_minute.value, 3.0);
  EXPECT_DOUBLE_EQ(ffa.frags_per_bot_minute.value, 6.0 * 60.0 / 300.0);
  EXPECT_DOUBLE_EQ(ffa.bot_hit_share.value, 0.4);

  // A row stands for one mode, arena and level, so ffa fills rows 0 to 9.
  const app::SweepRow& w = r.rows[10];
  EXPECT_EQ(w.mode, "war");
  EXPECT_DOUBLE_EQ(w.win_rate.value, 0.5) << "a war match counts as won when the player came first";
  // Kills and seconds are summed before dividing: 4 + 2 kills in 480 seconds make 0.75 a minute.
  EXPECT_DOUBLE_EQ(w.kills_per_minute.value, 6.0 * 60.0 / 480.0);
  EXPECT_DOUBLE_EQ(w.longest_standoff, 4.0) << "the worst of the matches";
  EXPECT_DOUBLE_EQ(w.mean_place.value, 1.5);
  EXPECT_GT(w.mean_place.ci, 0.0);
  ASSERT_FALSE(r.guns.empty());
  EXPECT_EQ(r.guns[0].weapon, 0);
  EXPECT_TRUE(nlohmann::json::accept(app::SweepJson(r)));
}

TEST(SweepTest, ConfidenceIntervals) {
  // Wilson's interval for 8 of 10 runs from 0.490 to 0.943: the wider side is below.
  const app::Estimate share = app::ShareEstimate(8, 10);
  EXPECT_DOUBLE_EQ(share.value, 0.8);
  EXPECT_NEAR(share.ci, 0.8 - 0.4902, 1e-3);
  EXPECT_GT(app::ShareEstimate(0, 40).ci, 0.05) << "none in 40 still leaves room above";
  // Both shares are 5%, so only the sample size can make the difference.
  EXPECT_LT(app::ShareEstimate(20, 400).ci, app::ShareEstimate(2, 40).ci) << "narrows with the sample";
  // Matches at one rate leave no doubt about it; scattered ones do.
  const app::Estimate even = app::RatioEstimate({{2, 60}, {4, 120}, {1, 30}}, 60.0);
  EXPECT_DOUBLE_EQ(even.value, 2.0);
  EXPECT_NEAR(even.ci, 0.0, 1e-12);
  // Again 7 events in 210 seconds, so the value stays 2.0, but the single matches run at 0, 3 and
  // 2 a minute.
  const app::Estimate scattered = app::RatioEstimate({{0, 60}, {6, 120}, {1, 30}}, 60.0);
  EXPECT_DOUBLE_EQ(scattered.value, 2.0);
  EXPECT_GT(scattered.ci, 1.0);
  const app::Estimate mean = app::MeanEstimate({1, 2, 3, 4});
  EXPECT_DOUBLE_EQ(mean.value, 2.5);
  // The squared deviations sum to 5; dividing by n - 1 = 3 gives the variance, and by n = 4 that
  // of the mean.
  EXPECT_NEAR(mean.ci, 1.96 * std::sqrt(5.0 / 3.0 / 4.0), 1e-12);
}

TEST(SweepTest, ModeLevelAndArenaGivenNarrowTheSweepToThoseCells) {
  auto jobs_for = [](std::vector<const char*> args) {
    // The program name and the sweep of three seeds go in front, so a case lists only its own
    // options.
    args.insert(args.begin(), {"paintball", "simulate", "--sweep", "3"});
    const app::ParseResult r = app::parse_command_line(static_cast<int>(args.size()), args.data(), {});
    EXPECT_TRUE(r.simulate);
    return r.simulate ? app::SweepJobsFor(*r.simulate, {"a", "b"}) : std::vector<app::MatchJob>{};
  };
  EXPECT_EQ(jobs_for({}).size(), 2u * 2u * 5u * 3u) << "nothing given: every cell";
  const std::vector<app::MatchJob> one = jobs_for({"--mode", "war", "--difficulty", "Easy", "--arena", "b"});
  ASSERT_EQ(one.size(), 3u);
  for (const app::MatchJob& job : one) {
    EXPECT_EQ(job.options.mode, "war");
    EXPECT_EQ(job.options.difficulty, "Easy");
    EXPECT_EQ(job.options.arena, "b");
  }
  EXPECT_EQ(one[2].seed, 3u) << "the same seeds as the cell has in the whole sweep";
  // Naming the default level must differ from leaving it out: 12 jobs here, 60 with nothing given.
  EXPECT_EQ(jobs_for({"--difficulty", "Normal"}).size(), 2u * 2u * 3u) << "the default level, given, still narrows";
  // An arena that is not among those offered matches no cell, which gives an empty list and not
  // the whole sweep.
  EXPECT_TRUE(jobs_for({"--arena", "c"}).empty());
  const std::vector<app::MatchJob> fresh = jobs_for({"--seed", "1000", "--mode", "ffa", "--arena", "a"});
  ASSERT_FALSE(fresh.empty());
  EXPECT_EQ(fresh[0].seed, 1000u) << "--seed moves the sweep to fresh seeds";
  EXPECT_EQ(fresh[2].seed, 1002u);
}

}  // namespace
