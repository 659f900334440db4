#pragma once
// One whole match in "gameScene" with no window: the same game code at fixed 1/60 s frames, the
// player driven by the autopilot, ending when the match ends.
#include <cstdint>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/core/Handle.h"

namespace pb {
class Input;
class Object;
class World;
}  // namespace pb

class PlayerScript;
class enemy;

namespace app {

struct SimulationSummary {
  std::string mode;    // "ffa" or "war"
  std::uint64_t seed = 0;
  std::string result;  // "win" or "lose"; "unfinished" if the frame limit came first
  int kills = 0;       // by the player
  int coins = 0;       // earned by this match
  int player_deaths = 0;
  int bot_kills = 0;   // bots killed by other bots
  double elapsed_seconds = 0.0;  // scaled time from the scene's creation to the end
  int combatants_in_play = 0;
  std::uint64_t frames = 0;
};

class Simulation {
 public:
  static constexpr double kFrameTime = 1.0 / 60.0;
  /// A match that has not ended after this much scaled time is stopped.
  static constexpr double kMaxSeconds = 600.0;

  /// `world` must already hold the physics, navigation and input systems and the scenes.
  Simulation(pb::World& world, pb::Input& input, const SimulateOptions& options, std::uint64_t seed);

  /// Sets up the session and loads the match; false with `error` when it cannot start.
  bool start(std::string& error);
  /// Runs one frame; false once the match has ended (or the time limit has passed).
  bool step();
  /// Runs to the end.
  void run();
  bool ended() const { return ended_; }

  SimulationSummary summary() const;
  static std::string to_json(const SimulationSummary& s);
  static std::string to_text(const SimulationSummary& s);

  /// Every bot that has joined the match so far, in joining order.
  const std::vector<pb::Handle<pb::Object>>& bots() const { return bots_; }

 private:
  void observe();

  pb::World& world_;
  pb::Input& input_;
  SimulateOptions options_;
  std::uint64_t seed_;
  double started_at_ = 0.0;
  double ended_at_ = 0.0;
  bool ended_ = false;
  bool player_was_dead_ = false;
  int player_deaths_ = 0;
  int bot_kills_ = 0;
  std::uint64_t frames_ = 0;
  std::vector<pb::Handle<pb::Object>> bots_;
  std::vector<bool> bot_dead_;
  std::vector<pb::Handle<enemy>> brains_;  // each bot's brain, looked up once
  pb::Handle<pb::Object> player_;  // the player whose health is watched
  pb::Handle<PlayerScript> player_health_;
};

}  // namespace app
