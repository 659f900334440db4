#pragma once
// One whole match in "gameScene" with no window: the same game code at fixed 1/60 s frames, the
// player driven by the autopilot, ending when the match ends. Besides the result it watches the
// bots for the balance figures: frags per alive bot-minute, the share of their shots that hit,
// the longest stretch of firing without a hit and the time spent standing with somewhere to go.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "app/CommandLine.h"
#include "progress/ReplayFile.h"
#include "platform/core/Handle.h"

namespace pb {
class Input;
class Object;
class World;
}  // namespace pb

class CombatRecord;
class PlayerScript;
class enemy;

namespace app {

/// One combatant's figures at the end of a match.
struct CombatantSummary {
  std::string name;  // "YOU" for the player
  int shots = 0;
  int hits = 0;
  int kills = 0;
  int deaths = 0;
  int longest_streak = 0;
};

/// A hit-out or a spawn, `t` seconds from the player's release (negative before it).
struct MatchEvent {
  enum class Kind { HitOut, Spawn };
  Kind kind = Kind::Spawn;
  double t = 0.0;
  std::string killer, victim;  // a hit-out: display names ("YOU" for the player)
  std::string who;             // a spawn: who appeared
  int point = -1;              // a spawn: the roster's spawn point it stood on (-1: none near)
  glm::vec3 at{0.0f};          // a spawn: where
};

struct SimulationSummary {
  std::string mode;    // "ffa" or "war"
  std::uint64_t seed = 0;
  std::string difficulty;
  std::string arena;
  std::string result;  // "win" or "lose"; "unfinished" if the frame limit came first
  int kills = 0;       // by the player
  int coins = 0;       // earned by this match
  int player_deaths = 0;
  int bot_kills = 0;   // bots killed by other bots
  double elapsed_seconds = 0.0;  // scaled time from the scene's creation to the end
  int combatants_in_play = 0;
  std::uint64_t frames = 0;
  /// The player's place when the match ended (GameHandler::PlayerPlace): by kills in war, where
  /// 1 counts as won; by the order of elimination in free-for-all.
  int place = 1;

  // Balance figures, over the match from "GO!" to its end.
  double play_seconds = 0.0;       // from "GO!" to the end
  double bot_alive_seconds = 0.0;  // summed over the bots
  int bot_frags = 0;               // kills made by bots (of bots and of the player)
  int bot_shots = 0;
  int bot_hits = 0;
  /// The longest stretch in which a bot kept firing (shots under kFiringGapSeconds apart)
  /// without a hit, from its first shot to its last (s).
  double longest_standoff = 0.0;
  double longest_still = 0.0;      // a bot not moving a unit while it had a destination (s)
  double stuck_seconds = 0.0;      // summed time bots stood still for more than 3 s so
  std::vector<CombatantSummary> combatants;  // the player first, then the bots in joining order
  std::vector<MatchEvent> events;            // in the order they happened
};

class Simulation {
 public:
  static constexpr double kFrameTime = 1.0 / 60.0;
  /// A match that has not ended after this much scaled time is stopped.
  static constexpr double kMaxSeconds = 600.0;
  /// Standing still with a destination counts as stuck after this long (seconds).
  static constexpr double kStillCountsAfter = 3.0;
  /// Shots closer than this belong to one stretch of firing (seconds).
  static constexpr double kFiringGapSeconds = 1.0;

  /// `world` must already hold the physics, navigation and input systems and the scenes.
  Simulation(pb::World& world, pb::Input& input, const SimulateOptions& options, std::uint64_t seed);
  ~Simulation();
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  /// Sets up the session (mode, gun, difficulty, arena) and loads the match; false with `error`
  /// when it cannot start.
  bool start(std::string& error);
  /// Sets up the session and the world as `replay` began and loads its match, with nobody driving
  /// the player: the caller writes each frame's input (ReplayPlayer).
  bool start_replay(const ReplayHeader& replay, std::string& error);
  /// Follows the match that the world has just loaded (a game in a window), driving nothing; the
  /// caller steps the world between before_frame and after_frame. False when the loaded scene is
  /// not a match.
  bool watch(std::string& error);
  /// Runs one frame; false once the match has ended (or, in a simulated match, the time limit has
  /// passed).
  bool step(double dt = kFrameTime);
  /// The two halves of step() around the world's own step, for a caller that steps the world.
  void before_frame(double dt);
  bool after_frame();
  /// Runs to the end.
  void run();
  bool ended() const { return ended_; }

  /// Records the match from its start (call before start or watch): its start, each frame's time
  /// step, input and button clicks, and the poses after it.
  void set_recording(bool on) { recording_on_ = on; }
  /// Whether the record holds as many frames as a replay may (kMaxReplayFrames): it ends there.
  bool recording_full() const { return recording_on_ && replay_.frames.size() >= kMaxReplayFrames; }
  /// The record so far, with the summary as it stands; `finished` says whether the match was
  /// played to its end.
  Replay recording() const;
  /// A digest of where every combatant stands and faces now.
  std::uint64_t pose_digest() const;
  /// Whether the player is out (in its death view), and who hit it out: an index into
  /// combatants(), -1 for nobody known.
  bool player_dead() const { return player_was_dead_; }
  int killer_of_player() const;
  /// Hit-outs so far: the deaths of every combatant, the player's included.
  int hit_outs() const;
  /// The player, listed first, then the bots in joining order; empty handles for those gone.
  std::vector<pb::Handle<pb::Object>> combatants() const;
  /// The poses' digest over every frame so far.
  std::uint64_t poses_so_far() const { return poses_; }

  SimulationSummary summary() const;
  static std::string to_json(const SimulationSummary& s);
  /// Reads back what to_json wrote; false for text that is not such a summary.
  static bool from_json(const std::string& text, SimulationSummary& s);
  static std::string to_text(const SimulationSummary& s);

  /// Every bot that has joined the match so far, in joining order.
  const std::vector<pb::Handle<pb::Object>>& bots() const { return bots_; }

 private:
  // The match scene, the bots' level and the arena checked, and the session record set for them.
  bool prepare_session(std::string& error);
  void observe();
  bool begin_watching(std::string& error);
  void begin_recording(const std::string& driver);
  // Records an event at scaled time `now`; `t` is made relative to the release in summary().
  void hit_out(double now, std::string killer, std::string victim);
  void spawned(double now, std::string who, glm::vec3 at);

  // What the observer keeps per bot.
  struct BotWatch {
    bool dead = false;
    glm::vec3 anchor{0.0f};  // where it last moved a unit from, while walking
    double still_since = -1.0;
    double dry_since = -1.0;  // the first shot of the current stretch without a hit
    double last_shot = -1.0;
    int hits_seen = 0;
    int shots_seen = 0;
  };

  pb::World& world_;
  pb::Input& input_;
  SimulateOptions options_;
  std::uint64_t seed_;
  double started_at_ = 0.0;
  double go_at_ = -1.0;
  double ended_at_ = 0.0;
  double last_observed_ = 0.0;
  bool ended_ = false;
  bool player_was_dead_ = false;
  int player_deaths_ = 0;
  int bot_kills_ = 0;
  std::uint64_t frames_ = 0;
  double bot_alive_seconds_ = 0.0;
  double longest_standoff_ = 0.0;
  double longest_still_ = 0.0;
  double stuck_seconds_ = 0.0;
  std::vector<pb::Handle<pb::Object>> bots_;
  std::vector<BotWatch> watch_;
  std::vector<pb::Handle<enemy>> brains_;  // each bot's brain, looked up once
  std::vector<pb::Handle<CombatRecord>> records_;  // each bot's figures, looked up once found
  pb::Handle<pb::Object> not_a_bot_;  // the player, listed with the bots
  pb::Handle<pb::Object> player_;  // the player whose health is watched
  pb::Handle<PlayerScript> player_health_;
  bool time_limited_ = true;  // simulated matches stop at kMaxSeconds; played ones never do
  bool recording_on_ = false;
  Replay replay_;
  std::vector<std::string> clicks_;  // buttons clicked since the last frame, for the record
  std::uint64_t poses_ = 0;
  bool player_spawn_seen_ = false;
  std::vector<MatchEvent> events_;  // `t` holds the scaled time until summary()
};

}  // namespace app
