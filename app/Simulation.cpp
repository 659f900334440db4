#include "app/Simulation.h"

#include <cstdio>

#include "app/Autopilot.h"
#include "combat/PlayerScript.h"
#include "combat/enemy.h"
#include "match/AIManager.h"
#include "match/GameHandler.h"
#include "match/GameManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/FirstPersonController.h"
#include "match/SceneTags.h"

namespace app {

Simulation::Simulation(pb::World& world, pb::Input& input, const SimulateOptions& options,
                       std::uint64_t seed)
    : world_(world), input_(input), options_(options), seed_(seed) {}

bool Simulation::start(std::string& error) {
  if (!world_.has_scene(SceneName(Scenes::gameScene))) {
    error = "the match scene is not available";
    return false;
  }
  GameManager& session = GameManager::Instance();
  session.currentmode = options_.mode == "war" ? GameModes::WAR : GameModes::FFA;
  session.CurrentPlayer = options_.weapon;
  world_.random().reseed(seed_);
  world_.load_scene_now(SceneName(Scenes::gameScene));
  started_at_ = world_.time().time();

  AIManager* roster = AIManager::Instance();
  if (!roster || !roster->heroplayer) {
    error = "the match scene has no roster or player";
    return false;
  }
  pb::Object* player = roster->heroplayer.get();
  pb::World::BuildScope scope(world_);
  auto* pilot = world_.create_object("Autopilot")->add<Autopilot>();
  pilot->input = &input_;
  pilot->player = player;
  pilot->controls = player->get_in_children<pb::FirstPersonController>(true);
  if (pb::Transform* eye = player->transform().find("Camera")) pilot->eye = &eye->object();
  return true;
}

void Simulation::observe() {
  AIManager* roster = AIManager::Instance();
  if (roster) {
    for (const auto& entry : roster->EnemiesList) {
      pb::Object* o = entry.get();
      if (!o || o->name() == names::kPlayer) continue;
      bool known = false;
      for (const auto& b : bots_) known |= b.get() == o;
      if (!known) {
        bots_.push_back(o);
        bot_dead_.push_back(false);
        brains_.push_back(o->get<enemy>());
      }
    }
    for (std::size_t i = 0; i < bots_.size(); ++i) {
      const enemy* brain = brains_[i].get();
      if (!brain) continue;
      const bool dead = brain->Health <= 0.0f;
      if (dead && !bot_dead_[i] && brain->killedBy != names::kYou) ++bot_kills_;
      bot_dead_[i] = dead;
    }
    if (pb::Object* hero = roster->heroplayer.get(); hero != player_.get()) {
      player_ = hero;
      player_health_ = hero ? hero->get<PlayerScript>() : nullptr;
    }
    if (const PlayerScript* health = player_health_.get()) {
      if (health->Die && !player_was_dead_) ++player_deaths_;
      player_was_dead_ = health->Die;
    }
  }
  const GameHandler* handler = GameHandler::Instance();
  if (!ended_ && handler && handler->Matchend) {
    ended_ = true;
    ended_at_ = world_.time().time();
  }
}

bool Simulation::step() {
  if (ended_) return false;
  world_.step(kFrameTime);
  ++frames_;
  observe();
  if (!ended_ && world_.time().time() - started_at_ > kMaxSeconds) {
    ended_at_ = world_.time().time();
    return false;
  }
  return !ended_;
}

void Simulation::run() {
  while (step()) {
  }
}

SimulationSummary Simulation::summary() const {
  SimulationSummary s;
  s.mode = options_.mode;
  s.seed = seed_;
  const GameHandler* handler = GameHandler::Instance();
  const AIManager* roster = AIManager::Instance();
  s.result = !ended_ ? "unfinished"
             : handler && handler->Result == GameHandler::MatchResult::Won ? "win"
                                                                           : "lose";
  s.kills = handler ? handler->pkills : 0;
  s.coins = handler ? handler->totalCoins : 0;
  s.player_deaths = player_deaths_;
  s.bot_kills = bot_kills_;
  s.elapsed_seconds = (ended_ ? ended_at_ : world_.time().time()) - started_at_;
  s.combatants_in_play = roster ? static_cast<int>(roster->EnemiesList.size()) : 0;
  s.frames = frames_;
  return s;
}

std::string Simulation::to_json(const SimulationSummary& s) {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "{\"mode\":\"%s\",\"seed\":%llu,\"result\":\"%s\",\"kills\":%d,\"coins\":%d,"
                "\"player_deaths\":%d,\"bot_kills\":%d,\"elapsed_seconds\":%.3f,"
                "\"combatants_in_play\":%d,\"frames\":%llu}\n",
                s.mode.c_str(), static_cast<unsigned long long>(s.seed), s.result.c_str(), s.kills,
                s.coins, s.player_deaths, s.bot_kills, s.elapsed_seconds, s.combatants_in_play,
                static_cast<unsigned long long>(s.frames));
  return buf;
}

std::string Simulation::to_text(const SimulationSummary& s) {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "%s match, seed %llu: %s after %.1f s (%llu frames)\n"
                "  kills %d, coins %d, deaths %d, bot-on-bot kills %d, in play at the end %d\n",
                s.mode == "war" ? "War" : "Free-for-all", static_cast<unsigned long long>(s.seed),
                s.result == "win" ? "won" : s.result == "lose" ? "lost" : "unfinished",
                s.elapsed_seconds, static_cast<unsigned long long>(s.frames), s.kills, s.coins,
                s.player_deaths, s.bot_kills, s.combatants_in_play);
  return buf;
}

}  // namespace app
