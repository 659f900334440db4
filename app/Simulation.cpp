/*
 * Drives one match in the game scene frame by frame and watches it from outside, gathering
 * figures, timed events and a recording of the input. A match enters through start, start_replay
 * or watch, which all go through begin_watching; start and watch then begin a recording. Each
 * frame runs as before_frame, the world's step, then after_frame, where observe polls the roster
 * and match handler and finds changes by comparing them with what it remembered. summary turns the
 * gathered state into a plain record at any moment, and the field templates near the end let
 * to_json and from_json share one list of keys.
 */
#include "app/Simulation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "app/Autopilot.h"
#include "combat/BotDifficulty.h"
#include "match/CombatRecord.h"
#include "platform/nav/NavMeshAgent.h"
#include "scenes/Effects.h"
#include "scenes/GameScene.h"
#include "scenes/Hud.h"
#include "combat/PlayerScript.h"
#include "combat/enemy.h"
#include "match/AIManager.h"
#include "match/GameHandler.h"
#include "match/GameManager.h"
#include "platform/core/Json.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/first_person/FirstPersonController.h"
#include "match/SceneTags.h"
#include "app/GameVersion.h"
#include "platform/ui/Widgets.h"

namespace app {
namespace {

// FNV-1a over raw bytes: the poses' digest only has to tell two runs apart.
class PoseHash {
 public:
  void add(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    // The xor comes before the multiply, and the unsigned product wraps modulo 2^64 by design.
    // Since each byte is folded into the running value, the order of add calls matters as much as
    // their contents.
    for (std::size_t i = 0; i < n; ++i) value_ = (value_ ^ p[i]) * 0x100000001B3ull;
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 0xCBF29CE484222325ull;
};

std::string replay_date() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // UTC keeps the text independent of the machine's time zone, and gmtime_r fills the caller's
  // struct instead of a shared static one.
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

}  // namespace

// Nothing is loaded here: start, start_replay or watch has to return true before the first frame
// is stepped.
Simulation::Simulation(pb::World& world, pb::Input& input, const SimulateOptions& options,
                       std::uint64_t seed)
    : world_(world), input_(input), options_(options), seed_(seed) {}

// Shared by start and start_replay, and run before the scene loads. The session is written only
// once the scene, difficulty and arena have all been accepted, so an early return here leaves its
// four fields unassigned by this call.
bool Simulation::prepare_session(std::string& error) {
  if (!world_.has_scene(SceneName(Scenes::gameScene))) {
    error = "the match scene is not available";
    return false;
  }
  if (!FindBotDifficulty(options_.difficulty)) {
    error = "there is no difficulty '" + options_.difficulty + "'";
    return false;
  }
  if (!scenes::LoadMatchArena(options_.arena, error)) return false;
  GameManager& session = GameManager::Instance();
  // Any text other than "war" selects free-for-all at this point; start_replay turns unknown modes
  // away before calling.
  session.currentmode = options_.mode == "war" ? GameModes::WAR : GameModes::FFA;
  session.CurrentPlayer = options_.weapon;
  session.BotDifficulty = options_.difficulty;
  session.ArenaName = options_.arena;
  return true;
}

bool Simulation::start(std::string& error) {
  if (!prepare_session(error)) return false;
  // The generator is seeded before the load, so draws made while the scene is being set up already
  // follow from the seed. Seeding afterwards would leave the setup dependent on earlier use of the
  // generator.
  world_.random().reseed(seed_);
  world_.load_scene_now(SceneName(Scenes::gameScene));
  // Nobody watches a simulated match: its effects are left out (they never touch play).
  if (auto* fx = world_.find_object_of_type<scenes::MatchEffects>()) fx->set_shown(false);
  if (!begin_watching(error)) return false;
  // Dereferencing the roster and its player relies on begin_watching having just found both.
  Autopilot::Attach(world_, input_, *AIManager::Instance()->heroplayer.get());
  begin_recording("autopilot");
  return true;
}

// Rebuilds the conditions a recorded match began under: options from the header, then clock and
// generator, then the scene. It does not begin a recording of its own, and it feeds no input; the
// caller supplies the recorded frames.
bool Simulation::start_replay(const ReplayHeader& replay, std::string& error) {
  options_.mode = replay.mode;
  options_.arena = replay.arena;
  options_.difficulty = replay.difficulty;
  options_.weapon = replay.gun;
  if (options_.mode != "ffa" && options_.mode != "war") {
    error = "the replay's mode '" + options_.mode + "' is not a match mode";
    return false;
  }
  // The arena names a file under the assets: a name from a file is held to what an arena's name
  // may be, so it cannot lead the reader anywhere else.
  const bool plain = !options_.arena.empty() && options_.arena.size() <= 64 &&
                     std::all_of(options_.arena.begin(), options_.arena.end(), [](char c) {
                       // The cast matters because isalnum is undefined for a negative char, which
                       // bytes above 127 can be.
                       return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
                     });
  // An empty name and one over 64 characters fail, and so does one with a dot or slash: "yard_2"
  // passes while "../yard" stops at its first character.
  if (!plain) {
    error = "the replay's arena is not an arena's name";
    return false;
  }
  if (!prepare_session(error)) return false;
  pb::World::SceneStart begin;
  // These eight values are matched to the clock's members by position, so their order has to
  // follow the struct's. begin_recording saves the same eight by name.
  begin.clock = {replay.time,      replay.unscaled_time,      replay.realtime,
                 replay.frame_count, replay.time_scale,       replay.fixed_delta_time,
                 replay.maximum_delta_time, replay.target_frame_rate};
  begin.random.seed = replay.seed;
  // std::copy does not check the destination's size, so the header's array and the generator's
  // words must keep the same length here and in begin_recording.
  std::copy(std::begin(replay.random), std::end(replay.random), std::begin(begin.random.words));
  begin.fixed_accumulator = replay.fixed_accumulator;
  // Has to precede the load, so that the scene sets itself up on the recorded clock and generator
  // rather than on the current ones.
  world_.restore_scene_start(begin);
  seed_ = replay.seed;
  world_.load_scene_now(SceneName(Scenes::gameScene));
  // With no time limit a replay stops only at the match's end or when the caller stops stepping
  // it.
  time_limited_ = false;
  if (!begin_watching(error)) return false;
  // The autopilot draws from the match's generator as it plays: it plays again beside the
  // recorded input (which is written over its own before each frame).
  if (replay.driver == "autopilot") Autopilot::Attach(world_, input_, *AIManager::Instance()->heroplayer.get());
  return true;
}

// Takes over a match whose scene is already loaded, reading the options back from the session
// instead of setting them. The recording's header describes the scene's start, so its frames line
// up with it only if watch is called before the scene's first frame is stepped.
bool Simulation::watch(std::string& error) {
  if (world_.scene_name() != SceneName(Scenes::gameScene)) {
    error = "the loaded scene is not a match";
    return false;
  }
  const GameManager& session = GameManager::Instance();
  options_.mode = session.currentmode == GameModes::WAR ? "war" : "ffa";
  options_.arena = session.ArenaName;
  options_.difficulty = session.BotDifficulty;
  options_.weapon = session.CurrentPlayer;
  seed_ = world_.scene_start().random.seed;
  time_limited_ = false;
  if (!begin_watching(error)) return false;
  // The driver's name decides at replay time whether start_replay attaches an autopilot again.
  begin_recording(world_.find_object_of_type<Autopilot>() ? "autopilot" : "player");
  return true;
}

bool Simulation::begin_watching(std::string& error) {
  // Both times start at the present clock, so the first observe measures just the first frame. A
  // clock already at 40 s would otherwise add those seconds to the bots' time alive.
  started_at_ = world_.time().time();
  last_observed_ = started_at_;
  AIManager* roster = AIManager::Instance();
  if (!roster || !roster->heroplayer) {
    error = "the match scene has no roster or player";
    return false;
  }
  return true;
}

// Starts the recording afresh from the clock and generator the world kept for the scene's start,
// not from their present values, which loading may already have moved on. Does nothing when
// recording is off.
void Simulation::begin_recording(const std::string& driver) {
  if (!recording_on_) return;
  ReplayHeader& h = replay_.header;
  h = {};
  h.game_version = GameVersion();
  h.date = replay_date();
  h.driver = driver;
  h.mode = options_.mode;
  h.arena = options_.arena;
  h.difficulty = options_.difficulty;
  h.gun = options_.weapon;
  const pb::World::SceneStart& begin = world_.scene_start();
  h.seed = begin.random.seed;
  std::copy(std::begin(begin.random.words), std::end(begin.random.words), std::begin(h.random));
  h.time = begin.clock.time;
  h.unscaled_time = begin.clock.unscaled_time;
  h.realtime = begin.clock.realtime;
  h.frame_count = begin.clock.frame_count;
  h.time_scale = begin.clock.time_scale;
  h.fixed_delta_time = begin.clock.fixed_delta_time;
  h.maximum_delta_time = begin.clock.maximum_delta_time;
  h.target_frame_rate = begin.clock.target_frame_rate;
  h.fixed_accumulator = begin.fixed_accumulator;
  replay_.frames.clear();
  clicks_.clear();
  // Clicks wait in clicks_ until before_frame moves them into a frame. Those past
  // kMaxClicksPerFrame, those after the end and those on buttons that do not change play are
  // dropped.
  pb::ui::set_click_listener(world_, [this](const pb::Button& b) {
    if (!ended_ && clicks_.size() < kMaxClicksPerFrame && scenes::ClickChangesPlay(b.object().name()))
      clicks_.push_back(b.object().name());
  });
}

Simulation::~Simulation() {
  // The listener captured this object's address; left in place, a later click would call into a
  // destroyed Simulation.
  if (recording_on_) pb::ui::set_click_listener(world_, {});
}

// Works on a copy, so it can be called in mid-match: the header then says not finished and the
// summary's result is "unfinished".
Replay Simulation::recording() const {
  Replay r = replay_;
  const SimulationSummary s = summary();
  r.header.finished = ended_;
  r.summary = to_json(s);
  r.pose_digest = poses_;
  return r;
}

// Gives an index into combatants(): 0 is the player, and the second bot seen is 2. The result is
// -1 when there is no killer or it is not in that list.
int Simulation::killer_of_player() const {
  const PlayerScript* health = player_health_.get();
  const pb::Object* killer = health ? health->Killer.get() : nullptr;
  const std::vector<pb::Handle<pb::Object>> all = combatants();
  for (std::size_t i = 0; killer && i < all.size(); ++i)
    if (all[i].get() == killer) return static_cast<int>(i);
  return -1;
}

// Sums the combatants' own records, so an object that is gone or has no record adds nothing.
int Simulation::hit_outs() const {
  int deaths = 0;
  for (const pb::Handle<pb::Object>& o : combatants())
    if (const CombatRecord* r = o ? o->get<CombatRecord>() : nullptr) deaths += r->Deaths;
  return deaths;
}

// The player comes first even when its handle is empty, then the bots in the order observe met
// them; killer_of_player's numbering depends on this.
std::vector<pb::Handle<pb::Object>> Simulation::combatants() const {
  std::vector<pb::Handle<pb::Object>> all{player_};
  all.insert(all.end(), bots_.begin(), bots_.end());
  return all;
}

// Hashes the raw bits of position, rotation and active flag, so a difference in the last bit of
// one float changes the result. Bodies are taken in a fixed order, and one that is gone is
// skipped.
std::uint64_t Simulation::pose_digest() const {
  PoseHash d;
  const auto add = [&d](const pb::Object* o) {
    if (!o) return;
    const glm::vec3 p = o->transform().position();
    const glm::quat q = o->transform().rotation();
    const float values[] = {p.x, p.y, p.z, q.w, q.x, q.y, q.z, o->active_in_hierarchy() ? 1.0f : 0.0f};
    d.add(values, sizeof values);
  };
  add(player_.get());
  for (const auto& b : bots_) add(b.get());
  return d.value();
}

// Runs once after each stepped frame and works by comparison: deaths, returns, shots and hits are
// noticed as differences from the last look. The remembered values are therefore updated after the
// checks that use them.
void Simulation::observe() {
  const double now = world_.time().time();
  const double dt = now - last_observed_;
  last_observed_ = now;
  AIManager* roster = AIManager::Instance();
  const GameHandler* handler = GameHandler::Instance();
  if (roster) {
    for (const auto& entry : roster->EnemiesList) {
      pb::Object* o = entry.get();
      if (!o || o == not_a_bot_.get()) continue;
      bool known = false;
      for (const auto& b : bots_) known |= b.get() == o;
      if (known) continue;
      // An entry bearing the player's name is no bot. Its handle is kept so that later frames skip
      // it at the top of the loop.
      if (o->name() == names::kPlayer) {
        not_a_bot_ = o;
        continue;
      }
      // These four lists share one index, so they must grow together. Nothing is removed from them
      // here, which lets a bot keep its index and its figures after it is hit out.
      bots_.push_back(o);
      watch_.push_back({});
      brains_.push_back(o->get<enemy>());
      records_.push_back(o->get<CombatRecord>());
      spawned(now, brains_.back() ? brains_.back()->EnemyName : o->name(), o->transform().position());
    }
    // A negative go_at_ means play has not been released yet; the first frame with the roster's
    // list created fixes the moment.
    if (go_at_ < 0.0 && roster->ListCreatedBool) go_at_ = now;
    const bool playing = go_at_ >= 0.0 && !ended_ && !(handler && handler->Matchend);
    for (std::size_t i = 0; i < bots_.size(); ++i) {
      pb::Object* bot = bots_[i].get();
      const enemy* brain = brains_[i].get();
      if (!brain) continue;
      BotWatch& w = watch_[i];
      // An inactive bot counts as dead for the timings, but a hit-out needs its health at zero or
      // below.
      const bool dead = brain->Health <= 0.0f || !bot->active_in_hierarchy();
      // Only the first frame of a death counts. Health going from 20 to -5 gives one event and
      // sets w.dead; staying at -5 gives none; a return to 100 while active gives a spawn event.
      if (brain->Health <= 0.0f && !w.dead) {
        if (brain->killedBy != names::kYou) ++bot_kills_;
        hit_out(now, brain->killedBy, brain->EnemyName);
      }
      if (w.dead && brain->Health > 0.0f && bot->active_in_hierarchy())
        spawned(now, brain->EnemyName, bot->transform().position());  // back in war
      w.dead = brain->Health <= 0.0f;
      if (!playing || dead) {
        // Ending both stretches here keeps them from running across a death or the time outside
        // play.
        w.still_since = w.dry_since = -1.0;
        continue;
      }
      // Summed over the bots: four alive through a 0.02 s frame add 0.08 s.
      bot_alive_seconds_ += dt;

      // Still with a destination: the agent walks (or should) but the bot does not move.
      const pb::NavMeshAgent* agent = brain->Enemyagent;
      // A bot stepping from side to side as it fires at someone in sight is fighting, not stuck.
      const bool walking = agent && agent->agent_enabled() && agent->has_destination() && !brain->inVision;
      const glm::vec3 here = bot->transform().position();
      // Distance is taken from the anchor, not from the last frame, so slow movement still counts:
      // a steady 0.01 a frame in one direction gets a unit away after about 100 frames and starts
      // a new stretch.
      if (!walking || w.still_since < 0.0 || glm::distance(here, w.anchor) >= 1.0f) {
        w.anchor = here;
        w.still_since = walking ? now : -1.0;
      } else {
        const double still = now - w.still_since;
        longest_still_ = std::max(longest_still_, still);
        // Only frames past the threshold are added, so the opening part of a stretch never counts
        // as stuck, though longest_still_ includes it.
        if (still > kStillCountsAfter) stuck_seconds_ += dt;
      }

      // Firing without a hit: a stretch of shots less than kFiringGapSeconds apart with no hit
      // landed, ended by a hit or a longer gap; measured from its first shot to its last.
      if (!records_[i]) records_[i] = bot->get<CombatRecord>();
      // The record may have been missing when the bot was first seen, which is why it is looked up
      // again until found.
      const CombatRecord* record = records_[i].get();
      const int hits = record ? record->Hits : 0;
      const int shots = record ? record->Shots : 0;
      // A hit closes the stretch before the shots are looked at, so a shot in the same frame opens
      // a new one. With gaps under kFiringGapSeconds, shots at 10.0, 10.5 and 11.0 without a hit
      // give a standoff of 1.0 s; a shot and a hit together at 11.5 restart it from 11.5.
      if (hits != w.hits_seen) w.dry_since = -1.0;
      if (shots != w.shots_seen) {
        if (w.dry_since < 0.0 || now - w.last_shot >= kFiringGapSeconds) w.dry_since = now;
        w.last_shot = now;
        longest_standoff_ = std::max(longest_standoff_, now - w.dry_since);
      }
      w.shots_seen = shots;
      w.hits_seen = hits;
    }
    // The player's health script is cached and looked up again only when the roster points to
    // another object.
    if (pb::Object* hero = roster->heroplayer.get(); hero != player_.get()) {
      player_ = hero;
      player_health_ = hero ? hero->get<PlayerScript>() : nullptr;
    }
    if (const PlayerScript* health = player_health_.get()) {
      // The first sight of the player counts as a spawn, and after that each change from dead to
      // alive does.
      if (!player_spawn_seen_ || (player_was_dead_ && !health->Die))
        spawned(now, std::string(names::kYou), player_->transform().position());
      player_spawn_seen_ = true;
      if (health->Die && !player_was_dead_) {
        ++player_deaths_;
        const pb::Object* killer = health->Killer.get();
        // The name comes from the killer's record; a killer that is gone or has none leaves the
        // event's killer empty.
        const CombatRecord* theirs = killer ? killer->get<CombatRecord>() : nullptr;
        hit_out(now, theirs ? theirs->DisplayName : std::string(), std::string(names::kYou));
      }
      player_was_dead_ = health->Die;
    }
  }
  // Checked last, so a hit-out in the closing frame is still among the events, while that frame
  // adds nothing to the bots' timings.
  if (!ended_ && handler && handler->Matchend) {
    ended_ = true;
    ended_at_ = now;
  }
}

void Simulation::hit_out(double now, std::string killer, std::string victim) {
  MatchEvent e;
  e.kind = MatchEvent::Kind::HitOut;
  e.t = now;
  e.killer = std::move(killer);
  e.victim = std::move(victim);
  events_.push_back(std::move(e));
}

void Simulation::spawned(double now, std::string who, glm::vec3 at) {
  MatchEvent e;
  // The kind is not set here, so spawn events rely on the default that MatchEvent gives it.
  e.t = now;
  e.who = std::move(who);
  e.at = at;
  // The spawn point it stands on: the nearest within reach of one.
  float best = 1.5f * 1.5f;
  if (const AIManager* roster = AIManager::Instance())
    for (std::size_t i = 0; i < roster->spawnPoints.size(); ++i)
      if (const pb::Object* point = roster->spawnPoints[i].get()) {
        const glm::vec3 d = point->transform().position() - at;
        // Height is ignored and squares are compared: a point 1 away on both x and z gives 2.0,
        // inside the limit of 2.25. Each match lowers the limit, so the nearest point wins and a
        // tie keeps the lower index. With none in reach the event keeps its default point.
        const float flat = d.x * d.x + d.z * d.z;
        if (flat < best) {
          best = flat;
          e.point = static_cast<int>(i);
        }
      }
  events_.push_back(std::move(e));
}

// Has to run once the frame's input is in place and before the world steps, since it stores the
// state that the step is about to use.
void Simulation::before_frame(double dt) {
  if (!recording_on_ || ended_ || recording_full()) return;
  ReplayFrame f;
  f.dt = dt;
  const pb::Input::State in = input_.state();
  f.held = in.held;
  f.pressed = in.pressed;
  f.move[0] = in.move.x;
  f.move[1] = in.move.y;
  f.look[0] = in.look.x;
  f.look[1] = in.look.y;
  // The swap hands over the clicks heard since the last recorded frame and leaves clicks_ empty
  // for the next.
  f.clicks.swap(clicks_);
  replay_.frames.push_back(std::move(f));
}

// Returns whether the match goes on. A call after the end changes nothing, so the figures stay as
// the closing frame left them.
bool Simulation::after_frame() {
  if (ended_) return false;
  ++frames_;
  observe();
  const std::uint64_t pose = pose_digest();
  // Chains the frame digests, so the final value depends on every observed frame and on their
  // order.
  poses_ = (poses_ ^ pose) * 0x100000001B3ull;
  if (recording_on_ && !replay_.frames.empty()) replay_.frames.back().pose = static_cast<std::uint8_t>(pose);
  // Running out of time stops the stepping without setting ended_, which is how the summary comes
  // to say "unfinished".
  if (time_limited_ && !ended_ && world_.time().time() - started_at_ > kMaxSeconds) {
    ended_at_ = world_.time().time();
    return false;
  }
  return !ended_;
}

bool Simulation::step(double dt) {
  if (ended_) return false;
  before_frame(dt);
  world_.step(dt);
  return after_frame();
}

// Blocks until step returns false; without a time limit that takes the match's own end.
void Simulation::run() {
  while (step()) {
  }
}

namespace {

// A missing object or record yields default figures rather than an error, so summary still lists a
// bot whose object is gone.
CombatantSummary figures_of(const pb::Object* o) {
  CombatantSummary c;
  const CombatRecord* r = o ? o->get<CombatRecord>() : nullptr;
  if (!r) return c;
  c.name = r->DisplayName;
  c.shots = r->Shots;
  c.hits = r->Hits;
  c.kills = r->Kills;
  c.deaths = r->Deaths;
  c.longest_streak = r->LongestStreak;
  return c;
}

}  // namespace

SimulationSummary Simulation::summary() const {
  SimulationSummary s;
  s.mode = options_.mode;
  s.seed = seed_;
  s.difficulty = options_.difficulty;
  s.arena = options_.arena;
  const GameHandler* handler = GameHandler::Instance();
  const AIManager* roster = AIManager::Instance();
  if (handler) s.place = handler->PlayerPlace().first;
  // An ended match counts as "lose" unless the handler is there and reports a win.
  s.result = !ended_ ? "unfinished"
             : handler && handler->Result == GameHandler::MatchResult::Won ? "win"
                                                                           : "lose";
  s.kills = handler ? handler->pkills : 0;
  s.coins = handler ? handler->totalCoins : 0;
  s.player_deaths = player_deaths_;
  s.bot_kills = bot_kills_;
  const double end = ended_ ? ended_at_ : world_.time().time();
  s.elapsed_seconds = end - started_at_;
  s.combatants_in_play = roster ? static_cast<int>(roster->EnemiesList.size()) : 0;
  s.frames = frames_;
  s.play_seconds = go_at_ >= 0.0 ? end - go_at_ : 0.0;
  s.bot_alive_seconds = bot_alive_seconds_;
  s.longest_standoff = longest_standoff_;
  s.longest_still = longest_still_;
  s.stuck_seconds = stuck_seconds_;
  // Before the release is seen the times count from when it is due: the countdown's five seconds.
  const double release = go_at_ >= 0.0 ? go_at_ : started_at_ + 5.0;
  s.events = events_;
  // Shifts the copied events onto a clock that is zero at the release: with play released at 7.0,
  // a spawn at 2.5 becomes -4.5. events_ itself keeps the world's times.
  for (MatchEvent& e : s.events) e.t -= release;
  if (roster && roster->heroplayer) s.combatants.push_back(figures_of(roster->heroplayer.get()));
  for (const auto& b : bots_) {
    CombatantSummary c = figures_of(b.get());
    // These totals come from the bots' records alone, whereas bot_kills was counted by observe
    // from the name in killedBy.
    s.bot_frags += c.kills;
    s.bot_shots += c.shots;
    s.bot_hits += c.hits;
    s.combatants.push_back(std::move(c));
  }
  return s;
}

namespace {

// The summary's fields, each named once for the writer and the reader. `f` is called with each
// field's key and the field; a summary's seconds are written to the millisecond.
template <class Summary, class F>
void summary_fields(Summary& s, F&& f) {
  // Summary is deduced as const for the writer and as plain for the reader, so one list serves
  // both. A key added here becomes required by from_json, and text written without it will no
  // longer load.
  f("mode", s.mode);
  f("seed", s.seed);
  f("difficulty", s.difficulty);
  f("arena", s.arena);
  f("result", s.result);
  f("kills", s.kills);
  f("coins", s.coins);
  f("player_deaths", s.player_deaths);
  f("bot_kills", s.bot_kills);
  f("elapsed_seconds", s.elapsed_seconds);
  f("combatants_in_play", s.combatants_in_play);
  f("frames", s.frames);
  f("place", s.place);
  f("play_seconds", s.play_seconds);
  f("bot_alive_seconds", s.bot_alive_seconds);
  f("bot_frags", s.bot_frags);
  f("bot_shots", s.bot_shots);
  f("bot_hits", s.bot_hits);
  f("longest_standoff", s.longest_standoff);
  f("longest_still", s.longest_still);
  f("stuck_seconds", s.stuck_seconds);
}

// A figure worked out from the others: written for the reader of the file, never read back.
struct Derived {
  double value;
};

template <class Combatant, class F>
void combatant_fields(Combatant& c, F&& f) {
  f("name", c.name);
  f("shots", c.shots);
  f("hits", c.hits);
  // Rounded to three places: 3 hits from 7 shots give 428.57, then 429, then 0.429. Testing for
  // shots first avoids dividing by zero.
  f("accuracy", Derived{c.shots > 0 ? std::round(1000.0 * c.hits / c.shots) / 1000.0 : 0.0});
  f("kills", c.kills);
  f("deaths", c.deaths);
  f("longest_streak", c.longest_streak);
}

// An event's fields after its "type", which says which of them it has.
template <class Event, class F>
void event_fields(Event& e, F&& f) {
  f("t", e.t);
  // Branches on the kind, so a reader has to set e.kind before calling, as from_json does.
  if (e.kind == MatchEvent::Kind::HitOut) {
    f("killer", e.killer);
    f("victim", e.victim);
  } else {
    f("who", e.who);
    f("point", e.point);
    f("at", e.at);
  }
}

const char* event_type(MatchEvent::Kind kind) { return kind == MatchEvent::Kind::HitOut ? "hit_out" : "spawn"; }

// Writes one field into `j`: seconds to the millisecond, a place to the centimetre.
struct FieldWriter {
  nlohmann::ordered_json& j;
  template <class T>
  void operator()(const char* key, const T& value) const {
    j[key] = value;
  }
  // For a double this overload is preferred to the template: 12.34567 is written as 12.346.
  // Integers and strings still take the template.
  void operator()(const char* key, double seconds) const { j[key] = std::round(seconds * 1000.0) / 1000.0; }
  void operator()(const char* key, Derived d) const { j[key] = d.value; }
  void operator()(const char* key, const glm::vec3& at) const {
    j[key] = {std::round(at.x * 100.0f) / 100.0f, std::round(at.y * 100.0f) / 100.0f,
              std::round(at.z * 100.0f) / 100.0f};
  }
};

// Reads one field from `j`; throws the library's exception when it is missing or of another type.
struct FieldReader {
  const nlohmann::json& j;
  template <class T>
  void operator()(const char* key, T& value) const {
    value = j.at(key).get<T>();
  }
  // Derived figures are passed over, so a text without "accuracy" still loads.
  void operator()(const char*, Derived) const {}
  void operator()(const char* key, glm::vec3& at) const {
    const auto& a = j.at(key);
    at = {a.at(0).get<float>(), a.at(1).get<float>(), a.at(2).get<float>()};
  }
};

}  // namespace

// The ordered json type keeps keys in the order they are inserted, so the output follows the field
// lists above, with combatants and events last.
std::string Simulation::to_json(const SimulationSummary& s) {
  nlohmann::ordered_json j;
  summary_fields(s, FieldWriter{j});
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const CombatantSummary& c : s.combatants) {
    nlohmann::ordered_json e;
    combatant_fields(c, FieldWriter{e});
    list.push_back(std::move(e));
  }
  j["combatants"] = std::move(list);
  nlohmann::ordered_json events = nlohmann::ordered_json::array();
  for (const MatchEvent& e : s.events) {
    nlohmann::ordered_json o;
    o["type"] = event_type(e.kind);
    event_fields(e, FieldWriter{o});
    events.push_back(std::move(o));
  }
  j["events"] = std::move(events);
  return j.dump() + "\n";
}

// Returns false when the text does not parse or a required field is missing or of the wrong type.
// Fields are filled as they are read, so after a failure s may hold a mix of old and new values.
bool Simulation::from_json(const std::string& text, SimulationSummary& s) {
  std::string error;
  const std::optional<nlohmann::json> j = pb::parse_json(text, error);
  if (!j) return false;
  try {
    summary_fields(s, FieldReader{*j});
    s.combatants.clear();
    for (const auto& e : j->at("combatants")) {
      CombatantSummary c;
      combatant_fields(c, FieldReader{e});
      s.combatants.push_back(std::move(c));
    }
    s.events.clear();
    // Unlike "combatants", this list may be absent, which leaves the events empty.
    if (const auto it = j->find("events"); it != j->end())
      for (const auto& e : *it) {
        MatchEvent m;
        // Any type other than "hit_out" is taken as a spawn, so the entry must then have who,
        // point and at or the whole read fails.
        m.kind = e.at("type").get<std::string>() == event_type(MatchEvent::Kind::HitOut) ? MatchEvent::Kind::HitOut
                                                                                           : MatchEvent::Kind::Spawn;
        event_fields(m, FieldReader{e});
        s.events.push_back(std::move(m));
      }
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  return true;
}

std::string Simulation::to_text(const SimulationSummary& s) {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "%s match on %s (%s), seed %llu: %s after %.1f s (%llu frames)\n"
                "  kills %d, coins %d, deaths %d, bot-on-bot kills %d, in play at the end %d, place %d\n",
                s.mode == "war" ? "War" : "Free-for-all", s.arena.c_str(), s.difficulty.c_str(),
                static_cast<unsigned long long>(s.seed),
                s.result == "win" ? "won" : s.result == "lose" ? "lost" : "unfinished",
                s.elapsed_seconds, static_cast<unsigned long long>(s.frames), s.kills, s.coins,
                s.player_deaths, s.bot_kills, s.combatants_in_play, s.place);
  std::string out = buf;
  out += "  combatant    shots  hits  accuracy  kills  deaths  best streak\n";
  for (const CombatantSummary& c : s.combatants) {
    // The name is padded to ten characters but not cut, so a longer one pushes its row to the
    // right. Accuracy is worked out afresh as a whole percentage: 3 of 7 shows 43%.
    std::snprintf(buf, sizeof buf, "  %-10s  %6d  %4d  %7.0f%%  %5d  %6d  %11d\n", c.name.c_str(), c.shots,
                  c.hits, c.shots > 0 ? 100.0 * c.hits / c.shots : 0.0, c.kills, c.deaths, c.longest_streak);
    out += buf;
  }
  return out;
}

}  // namespace app
