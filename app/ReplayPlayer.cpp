#include "app/ReplayPlayer.h"

#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "app/GameVersion.h"
#include "match/GameManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/SettingsStore.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/services/Advertising.h"
#include "platform/services/Dialogs.h"
#include "platform/services/Files.h"
#include "platform/services/MemoryFiles.h"
#include "platform/services/NativeServices.h"
#include "platform/services/Notifications.h"
#include "platform/services/Services.h"
#include "platform/ui/Widgets.h"
#include "progress/SaveData.h"
#include "scenes/Hud.h"
#include "scenes/SceneList.h"

namespace app {

// Quiet services for a match played again beside the live one: it shows no dialog, advert or
// reminder to anyone, and what it saves stays in memory, so the coins it earns again never reach
// the player's save. Its scene loads and shipped files are the thread's, as a simulation's are.
struct QuietServices {
  explicit QuietServices(pb::FileSystem& disk) : files(disk) {}
  // The player's settings as they stood, to read; the replay's own changes are refused.
  pb::SettingsStore settings = pb::SettingsStore::read_only_view(pb::settings_store().current());
  pb::RecordingDialogs dialogs;
  pb::RecordingAdvertising advertising;
  pb::RecordingNotifications notifications;
  pb::RecordingStoreRating store_rating;
  pb::MemoryFiles files;
  pb::Services record() {
    pb::Services s;
    s.dialogs = &dialogs;
    s.advertising = &advertising;
    s.notifications = &notifications;
    s.store_rating = &store_rating;
    s.files = &files;
    return s;
  }
};

// The same world, systems and session a `paintball simulate` run sets up, with quiet services and
// an empty data folder of its own.
struct ReplayPlayer::Parts {
  QuietServices quiet{pb::files()};  // made before the world: the world may use them to its end
  pb::World world;
  pb::PhysicsWorld physics{world};
  pb::Input input{world};
  pb::NavigationSystem navigation{world, nullptr};
  std::string folder;
  std::optional<Simulation> sim;
};

ReplayPlayer::ReplayPlayer(const Replay& replay) : replay_(replay), parts_(std::make_unique<Parts>()) {
  pb::World& world = parts_->world;
  world.make_current();
  pb::install_services(world, parts_->quiet.record());
  pb::set_settings_store(world, &parts_->quiet.settings);
  std::string pattern = (std::filesystem::temp_directory_path() / "pb-replay-XXXXXX").string();
  if (::mkdtemp(pattern.data())) parts_->folder = pattern;
  pb::set_local_data_path(parts_->folder.empty() ? std::filesystem::temp_directory_path().string() : parts_->folder);
  scenes::register_all(world);
  GameManager::ResetInstance();
  SaveData::Instance = std::make_shared<SaveData>();
  GameManager::Instance().InitializeGame();
}

ReplayPlayer::~ReplayPlayer() {
  parts_->world.make_current();
  parts_->sim.reset();
  if (!parts_->folder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(parts_->folder, ec);
  }
}

pb::World& ReplayPlayer::world() { return parts_->world; }
Simulation& ReplayPlayer::simulation() { return *parts_->sim; }

bool ReplayPlayer::start(std::string& error) {
  parts_->world.make_current();
  Simulation& sim = parts_->sim.emplace(parts_->world, parts_->input, SimulateOptions{}, replay_.header.seed);
  if (!sim.start_replay(replay_.header, error)) return false;
  started_at_ = parts_->world.time().time();
  match_load_ = parts_->world.scene_start().load_number;
  return true;
}

bool ReplayPlayer::step() {
  if (next_ >= replay_.frames.size() || !parts_->sim) return false;
  pb::World& world = parts_->world;
  // A recording ends where its match was left; a file whose clicks leave it earlier plays no further.
  if (world.scene_start().load_number != match_load_) {
    if (!diverged_at_) diverged_at_ = next_;
    next_ = replay_.frames.size();
    return false;
  }
  world.make_current();
  const ReplayFrame& f = replay_.frames[next_++];
  // The clicks came before the frame's input was read, as the devices deliver them.
  for (const std::string& name : f.clicks) {
    if (!scenes::ClickChangesPlay(name)) continue;  // a file may name any button: only these are pressed
    pb::Object* o = world.find(name);
    pb::Button* b = o ? o->get<pb::Button>() : nullptr;
    if (b) b->click();
  }
  pb::Input::State in;
  in.held = f.held;
  in.pressed = f.pressed;
  in.move = {f.move[0], f.move[1]};
  in.look = {f.look[0], f.look[1]};
  parts_->input.set_state(in);
  Simulation& sim = *parts_->sim;
  const bool was_ended = sim.ended();
  sim.step(f.dt);
  if (!was_ended && sim.ended()) ended_at_ = next_;
  if (!diverged_at_ && static_cast<std::uint8_t>(sim.pose_digest()) != f.pose) diverged_at_ = next_;
  return next_ < replay_.frames.size();
}

double ReplayPlayer::match_time() const { return parts_->world.time().time() - started_at_; }

VerifyOutcome VerifyReplay(const Replay& replay) {
  ReplayPlayer player(replay);
  std::string error;
  if (!player.start(error)) return {2, "the replay cannot be played: " + error};
  const std::size_t total = player.frame_count();
  const auto at = [&](std::size_t frame, const std::string& what) {
    char when[64];
    std::snprintf(when, sizeof when, " (%.2f s into the match)", player.match_time());
    return VerifyOutcome{1, "the replay diverges at frame " + std::to_string(frame) + " of " +
                                std::to_string(total) + when + ": " + what};
  };
  while (player.frame() < total) {
    player.step();
    if (player.first_divergence()) return at(player.first_divergence(), "the poses differ from the record");
    if (player.ended_at() && player.frame() < total)
      return at(player.frame(), "the match ended here, but the record goes on");
  }
  SimulationSummary summary = player.simulation().summary();
  const std::string played = Simulation::to_json(summary);
  if (played != replay.summary)
    return at(total, "the match summary differs from the record\n  recorded: " + replay.summary +
                         "  played:   " + played);
  if (player.simulation().poses_so_far() != replay.pose_digest)
    return at(total, "the digest of every pose differs from the record");
  char text[160];
  std::snprintf(text, sizeof text, "the replay ends as recorded: %s after %.1f s (%zu frames)", summary.result.c_str(),
                summary.elapsed_seconds, total);
  return {0, text};
}

bool LoadReplayForPlay(const std::string& path, Replay& replay, std::string& error) {
  if (!ReadReplayFile(path, replay, error)) return false;
  if (replay.header.game_version != GameVersion()) {
    error = "the replay " + path + " was recorded by game version " + replay.header.game_version +
            " and this is game version " + std::string(GameVersion()) +
            "; a match plays only in the version that recorded it";
    return false;
  }
  return true;
}

}  // namespace app
