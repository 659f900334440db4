// Whole matches played by the simulator, the player driven by the autopilot.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "app/Simulation.h"
#include "combat/GunScript.h"
#include "combat/ObjectPooling.h"
#include "combat/PBbehaviour.h"
#include "combat/enemy.h"
#include "match/AIManager.h"
#include "match/CombatRecord.h"
#include "platform/nav/NavMeshAgent.h"
#include "scenes/Effects.h"
#include "support/GameWorld.h"

namespace {

// What one match leaves for the checks: the simulator's own summary, and figures that play_in
// gathers by watching the bots between steps.
struct Played {
  app::SimulationSummary summary;
  int saved_coins = -1;
  double longest_stuck_roam = 0.0;  // seconds a roaming bot went without moving a unit
  float highest_bot = 0.0f;         // the highest a bot's body centre went
};

class SimulationTest : public test::GameWorldFixture {
 protected:
  /// Starts `sim` and plays it until the player is released; the roster then.
  AIManager* play_to_release(app::Simulation& sim) {
    std::string error;
    EXPECT_TRUE(sim.start(error)) << error;
    AIManager* roster = nullptr;
    while (sim.step() && !((roster = AIManager::Instance()) && roster->ListCreatedBool)) {
    }
    return roster;
  }
  Played play(const char* mode, std::uint64_t seed, const char* arena = "paint_yard") {
    return play_in(world, input, mode, seed, arena);
  }
  Played play_in(pb::World& in, pb::Input& controls, const char* mode, std::uint64_t seed,
                 const char* arena = "paint_yard", scenes::MatchEffects** shown_effects = nullptr) {
    app::SimulateOptions options;
    options.mode = mode;
    options.arena = arena;
    GameManager::Instance().InitializeGame();
    app::Simulation sim(in, controls, options, seed);
    std::string error;
    EXPECT_TRUE(sim.start(error)) << error;
    if (shown_effects) {  // as a window would show them
      *shown_effects = in.find_object_of_type<scenes::MatchEffects>();
      if (*shown_effects) (*shown_effects)->set_shown(true);
    }

    // Per bot: where it was when it last moved a unit while roaming, and since when.
    struct Watch {
      glm::vec3 anchor{0.0f};
      double since = -1.0;
    };
    std::vector<Watch> watch;
    Played p;
    while (sim.step()) {
      const double now = in.time().time();
      watch.resize(sim.bots().size());
      for (std::size_t i = 0; i < sim.bots().size(); ++i) {
        pb::Object* bot = sim.bots()[i].get();
        const enemy* brain = bot ? bot->get<enemy>() : nullptr;
        const bool roaming = brain && bot->active_in_hierarchy() && brain->Health > 0.0f &&
                             brain->CurrentTarget && brain->CurrentTarget->compare_tag("dummyenemy") &&
                             !brain->inVision;
        Watch& w = watch[i];
        const glm::vec3 here = bot ? bot->transform().position() : glm::vec3(0.0f);
        if (bot && bot->active_in_hierarchy()) p.highest_bot = std::max(p.highest_bot, here.y);
        if (!roaming || w.since < 0.0 || glm::distance(here, w.anchor) >= 1.0f) {
          w.anchor = here;
          w.since = roaming ? now : -1.0;
        } else {
          p.longest_stuck_roam = std::max(p.longest_stuck_roam, now - w.since);
        }
      }
    }
    p.summary = sim.summary();
    p.saved_coins = SaveData::Instance->UserCoins;
    return p;
  }
};

// Every kill pays 15 coins, so 4 kills must give 60 in both the summary and the save record. Bot
// kills are added up over the three seeds, so a single match without any does not fail the test.
TEST_F(SimulationTest, FreeForAllMatchesEndInTimeAndPayForKills) {
  int bot_kills = 0;
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::filesystem::remove(save_path());  // each match starts from no coins
    GameManager::ResetInstance();
    const Played p = play("ffa", seed);
    EXPECT_NE(p.summary.result, "unfinished");
    EXPECT_LE(p.summary.elapsed_seconds, 160.0);
    EXPECT_EQ(p.summary.coins, 15 * p.summary.kills);
    EXPECT_EQ(p.saved_coins, p.summary.coins) << "the save file holds the match's coins";
    EXPECT_LT(p.longest_stuck_roam, 10.0);
    bot_kills += p.summary.bot_kills;
  }
  EXPECT_GT(bot_kills, 0) << "bots fight each other too";
}

TEST_F(SimulationTest, WarIsWonWhenTheTimeRunsOut) {
  const Played p = play("war", 11);
  EXPECT_EQ(p.summary.result, "win");
  // War is expected to last 244 to 246 seconds, where the free-for-all test sets only an upper
  // limit.
  EXPECT_NEAR(p.summary.elapsed_seconds, 245.0, 1.0);
  EXPECT_EQ(p.summary.coins, 15 * p.summary.kills);
  EXPECT_EQ(p.summary.combatants_in_play, 7);
  EXPECT_LT(p.longest_stuck_roam, 10.0);
  EXPECT_GT(p.summary.bot_kills, 0);
}

TEST_F(SimulationTest, EveryArenaPlaysAndOnTwoLevelsTheBotsTakeTheRamps) {
  for (const char* arena : {"maze", "high_ground"}) {
    SCOPED_TRACE(arena);
    // Both arenas are played in the fixture's one world, so the previous match is left for another
    // scene before the session is reset.
    world.load_scene_now("SplashScreen");
    GameManager::ResetInstance();
    const Played p = play("war", 3, arena);
    EXPECT_EQ(p.summary.result, "win");
    EXPECT_GT(p.summary.bot_frags, 0);
    EXPECT_LT(p.longest_stuck_roam, 10.0);
    if (std::string(arena) == "high_ground") {
      EXPECT_GT(p.highest_bot, 3.5f) << "a bot stood on the upper level";
    }
  }
}

TEST_F(SimulationTest, TheAutopilotReloadsAnEmptyGunAtOnce) {
  app::SimulateOptions options;
  GameManager::Instance().InitializeGame();
  app::Simulation sim(world, input, options, 4);
  AIManager* roster = play_to_release(sim);
  ASSERT_TRUE(roster && roster->heroplayer);
  GunScript* gun = roster->heroplayer->get<GunScript>();
  ASSERT_NE(gun, nullptr);
  // The magazine just emptied, wherever the fight stands: the next pull of the trigger reloads.
  gun->bullets = 0;
  gun->ReloadingBool = true;
  for (int frame = 0; frame < 6; ++frame) sim.step();
  EXPECT_FALSE(gun->ReloadingBool) << "the reload has started";
  for (int frame = 0; frame < 5 * 60 && sim.step(); ++frame) {
  }
  EXPECT_GT(gun->bullets, 0);
}

// The player's part, as a person plays it: it fires at a bot standing at arm's length (its muzzle
// inside the bot's body), and it turns to paint flying close past from behind.
TEST_F(SimulationTest, TheAutopilotFiresAtArmsLengthAndTurnsToNearMisses) {
  app::SimulateOptions options;
  GameManager::Instance().InitializeGame();
  app::Simulation sim(world, input, options, 4);
  AIManager* roster = play_to_release(sim);
  ASSERT_TRUE(roster && roster->heroplayer);
  pb::Object& player = *roster->heroplayer;
  const CombatRecord* record = player.get<CombatRecord>();
  ASSERT_TRUE(record);
  // The bots stand where they are put, well away under the floor, and fight no more.
  std::vector<pb::Object*> bots;
  for (const auto& handle : sim.bots()) {
    pb::Object* bot = handle.get();
    ASSERT_TRUE(bot && bot->get<enemy>());
    bot->get<enemy>()->set_enabled(false);
    if (auto* agent = bot->get<pb::NavMeshAgent>()) agent->set_agent_enabled(false);
    bot->transform().set_position({static_cast<float>(bots.size()) * 5.0f, -30.0f, 0.0f});
    bots.push_back(bot);
  }
  ASSERT_GE(bots.size(), 2u);
  const auto flat_forward = [&] {
    glm::vec3 f = player.transform().forward();
    f.y = 0.0f;
    return glm::normalize(f);
  };

  // Arm's length, straight ahead: rays from the muzzle start inside the bot, balls do not miss it.
  const int shots_before = record->Shots;
  bots[0]->transform().set_position(player.transform().position() + 0.7f * flat_forward());
  for (int frame = 0; frame < 90; ++frame) {
    sim.step();
    bots[0]->transform().set_position(player.transform().position() + 0.7f * flat_forward());
  }
  EXPECT_GT(record->Shots, shots_before) << "it fired at the bot against it";
  bots[0]->transform().set_position({0.0f, -30.0f, 20.0f});

  // In the open middle of the yard, a ball from a bot 12 units behind it flies past, 1.5 units
  // to its side.
  player.transform().set_position({0.0f, player.transform().position().y, 10.0f});
  const glm::vec3 ahead = flat_forward();
  const glm::vec3 side{ahead.z, 0.0f, -ahead.x};
  const glm::vec3 behind = player.transform().position() - 12.0f * ahead;
  bots[1]->transform().set_position(behind);
  enemy* shooter = bots[1]->get<enemy>();
  ASSERT_TRUE(shooter->Bulletspawnpoint);
  shooter->Bulletspawnpoint->set_position(player.transform().position() - 3.0f * ahead + 1.5f * side);
  shooter->Bulletspawnpoint->look_at(player.transform().position() + 3.0f * ahead + 1.5f * side);
  ObjectPooling* pools = ObjectPooling::instance.in(world).get();
  ASSERT_TRUE(pools);
  pb::Object* ball = pools->spawnObject(shooter->BallColors.at(0), *shooter->Bulletspawnpoint, bots[1]);
  ASSERT_TRUE(ball && ball->get<PBbehaviour>());
  ball->get<PBbehaviour>()->Shoot(*shooter->Bulletspawnpoint, shooter->force, 0);
  float facing = 0.0f;  // the cosine between its facing and the way to the shooter
  for (int frame = 0; frame < 90; ++frame) {
    sim.step();
    bots[1]->transform().set_position(behind);
    facing = glm::dot(flat_forward(), glm::normalize(behind - player.transform().position()));
  }
  EXPECT_GT(facing, 0.9f) << "it turned to the shooter";
}

TEST_F(SimulationTest, NobodyFightsBeforeThePlayerIsReleased) {
  // Bots spawn within sight of each other and of the frozen player on these seeds.
  for (const char* level : {"Normal", "Hard"}) {
    SCOPED_TRACE(level);
    app::SimulateOptions options;
    options.mode = "ffa";
    options.difficulty = level;
    GameManager::Instance().InitializeGame();
    app::Simulation sim(world, input, options, 551);
    std::string error;
    ASSERT_TRUE(sim.start(error)) << error;
    AIManager* roster = nullptr;
    while (sim.step() && !((roster = AIManager::Instance()) && roster->ListCreatedBool)) {
      for (const auto& bot : sim.bots()) {
        const enemy* brain = bot ? bot->get<enemy>() : nullptr;
        ASSERT_TRUE(brain);
        EXPECT_FALSE(brain->CurrentTarget) << "no target before the release";
        EXPECT_EQ(brain->Health, 100.0f);
      }
    }
    ASSERT_TRUE(roster);
    EXPECT_EQ(sim.summary().bot_shots, 0);
    EXPECT_EQ(sim.summary().player_deaths, 0);
    EXPECT_EQ(sim.bots().size(), 6u);
    sim.run();
    const app::SimulationSummary done = sim.summary();
    EXPECT_GT(done.bot_shots, 0) << "they fight once released";
    // The events: seven spawns on seven points during the countdown, then the hit-outs.
    std::set<int> points;
    int spawns = 0, outs = 0;
    for (const app::MatchEvent& e : done.events) {
      if (e.kind == app::MatchEvent::Kind::Spawn) {
        ++spawns;
        EXPECT_LT(e.t, 0.0);
        points.insert(e.point);
      } else {
        ++outs;
        EXPECT_GE(e.t, 0.0) << e.killer << " hit out " << e.victim;
      }
    }
    EXPECT_EQ(spawns, 7);
    EXPECT_EQ(points.size(), 7u);
    EXPECT_FALSE(points.count(-1));
    EXPECT_GT(outs, 0);
    const nlohmann::json j = nlohmann::json::parse(app::Simulation::to_json(done));
    EXPECT_EQ(j["events"].size(), done.events.size());
  }
}

TEST_F(SimulationTest, AWarHitOutIsFollowedByTheVictimsSpawnTwoSecondsLater) {
  const app::SimulationSummary s = play("war", 3).summary;
  int checked = 0;
  for (std::size_t i = 0; i < s.events.size(); ++i) {
    const app::MatchEvent& out = s.events[i];
    if (out.kind != app::MatchEvent::Kind::HitOut || out.victim == "YOU" || out.t > 230.0) continue;
    bool back = false;
    for (std::size_t k = i + 1; k < s.events.size() && !back; ++k)
      back = s.events[k].kind == app::MatchEvent::Kind::Spawn && s.events[k].who == out.victim &&
             std::abs(s.events[k].t - out.t - 2.0) < 0.05 && s.events[k].point >= 0;
    EXPECT_TRUE(back) << out.victim << " at " << out.t;
    ++checked;
  }
  EXPECT_GT(checked, 10);
}

// The reader takes back every field the writer puts out, and refuses a text that lacks one.
TEST(SimulationSummaryTest, TheReaderTakesBackWhatTheWriterWrote) {
  app::SimulationSummary s;
  s.mode = "war";
  s.seed = 18446744073709551615ull;
  s.difficulty = "Hard";
  s.arena = "paint_yard";
  s.result = "lose";
  s.kills = 3;
  s.coins = 45;
  s.player_deaths = 2;
  s.bot_kills = 9;
  s.elapsed_seconds = 61.25;
  s.combatants_in_play = 5;
  s.frames = 3675;
  s.place = 4;
  s.play_seconds = 56.25;
  s.bot_alive_seconds = 300.5;
  s.bot_frags = 11;
  s.bot_shots = 120;
  s.bot_hits = 31;
  s.longest_standoff = 4.125;
  s.longest_still = 0.75;
  s.stuck_seconds = 3.5;
  s.combatants = {{"YOU", 40, 12, 3, 2, 2}, {"Rex", 0, 0, 0, 1, 0}};
  app::MatchEvent spawn;
  spawn.t = -4.5;
  spawn.who = "Rex";
  spawn.point = 7;
  spawn.at = {-27.0f, 1.0f, 2.5f};
  app::MatchEvent out;
  out.kind = app::MatchEvent::Kind::HitOut;
  out.t = 12.25;
  out.killer = "YOU";
  out.victim = "Rex";
  s.events = {spawn, out};

  const std::string text = app::Simulation::to_json(s);
  app::SimulationSummary back;
  ASSERT_TRUE(app::Simulation::from_json(text, back));
  EXPECT_EQ(app::Simulation::to_json(back), text);
  EXPECT_EQ(back.seed, s.seed);
  EXPECT_EQ(back.combatants[0].longest_streak, 2);
  ASSERT_EQ(back.events.size(), 2u);
  EXPECT_EQ(back.events[1].kind, app::MatchEvent::Kind::HitOut);
  EXPECT_EQ(back.events[0].at, spawn.at);

  nlohmann::json missing = nlohmann::json::parse(text);
  missing.erase("stuck_seconds");
  nlohmann::json wrong_type = nlohmann::json::parse(text);
  wrong_type["combatants"][1]["kills"] = "one";
  for (const std::string& bad : {std::string("{\"mode\":"), missing.dump(), wrong_type.dump()})
    EXPECT_FALSE(app::Simulation::from_json(bad, back)) << bad.substr(0, 40);
}

// A world that has not run before, as each simulation process has.
struct FreshWorld {
  // Members are built in the order they are declared, so the world must stay first: the others
  // take a reference to it. The scenes are registered after all four exist.
  FreshWorld() { scenes::register_all(world); }
  test::TestWorld world;
  pb::PhysicsWorld physics{world};
  pb::Input input{world};
  pb::NavigationSystem navigation{world, nullptr};
};

// Leaves the match `world` played and clears the session records, for a match in a fresh world.
void leave_match(pb::World& world) {
  world.load_scene_now("SplashScreen");
  GameManager::ResetInstance();
  SaveData::Instance = std::make_shared<SaveData>();
}

// Compares the summaries as whole JSON texts, so a difference in any reported figure fails. The
// second match gets a fresh world because the first one's clock has already run.
TEST_F(SimulationTest, TheSameSeedPlaysTheSameMatch) {
  const std::string first = app::Simulation::to_json(play("ffa", 5).summary);
  leave_match(world);
  FreshWorld again;
  const std::string second = app::Simulation::to_json(play_in(again.world, again.input, "ffa", 5).summary);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(nlohmann::json::accept(first));
}

TEST_F(SimulationTest, LeavingTheEffectsOutChangesNothingOfTheMatch) {
  const std::string without = app::Simulation::to_json(play("ffa", 3).summary);
  leave_match(world);
  FreshWorld again;
  scenes::MatchEffects* fx = nullptr;
  const std::string with = app::Simulation::to_json(play_in(again.world, again.input, "ffa", 3, "paint_yard", &fx).summary);
  ASSERT_NE(fx, nullptr);
  // Without this the comparison below could pass merely because no effect was ever made.
  EXPECT_GT(fx->flashes_made(), 0u) << "the effects ran";
  EXPECT_EQ(without, with);
}

}  // namespace
