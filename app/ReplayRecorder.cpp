/*
 * Turns matches played in the game's own world into replay files. before_step() and after_step()
 * bracket each world step, and a change in the world's load number tells them that a scene has
 * come or gone. sim_ holds the match being recorded; write() empties it, after which
 * begin_if_match() may take up the next one.
 */
#include "app/ReplayRecorder.h"

#include <algorithm>

#include "match/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/Files.h"

namespace app {

ReplayRecorder::ReplayRecorder(pb::World& world, pb::Input& input) : world_(world), input_(input) {
  begin_if_match();
}

ReplayRecorder::~ReplayRecorder() {
  if (sim_) write(sim_->recording());
}

void ReplayRecorder::begin_if_match() {
  const pb::World::SceneStart& start = world_.scene_start();
  // One load gives at most one recording: after a match is written sim_ is empty but the number is
  // unchanged, so the same scene is not taken up again.
  if (start.load_number == seen_load_) return;
  seen_load_ = start.load_number;
  if (start.scene != SceneName(Scenes::gameScene)) return;
  Simulation& sim = sim_.emplace(world_, input_, SimulateOptions{}, start.random.seed);
  sim.set_recording(true);
  if (std::string error; !sim.watch(error)) {
    pb::log::warning("This match is not recorded: " + error);
    sim_.reset();
  }
}

void ReplayRecorder::before_step(double dt) {
  if (!sim_) return;
  // A frame that may leave the match ends the record before it, summed up while the match is
  // still there to be read.
  if (world_.scene_switch_pending()) before_leaving_ = sim_->recording();
  sim_->before_frame(dt);
}

void ReplayRecorder::after_step() {
  if (sim_) {
    if (world_.scene_start().load_number != seen_load_) {
      // Left by a click before the frame (the pause panel's home button), or by the frame itself.
      Replay replay = before_leaving_ ? std::move(*before_leaving_) : sim_->recording();
      // With no snapshot the load happened inside the world's step, so the frame opened by
      // before_frame() is dropped: it is the one that left the match.
      if (!before_leaving_ && !replay.frames.empty()) replay.frames.pop_back();
      replay.header.finished = false;
      write(std::move(replay));
    } else if (!sim_->after_frame() || sim_->recording_full()) {
      write(sim_->recording());
    }
    before_leaving_.reset();
  }
  begin_if_match();
}

void ReplayRecorder::write(Replay replay) {
  // The replay was passed by value, so it outlives the simulation ended here.
  sim_.reset();
  std::string name = replay.header.date;
  std::replace(name.begin(), name.end(), ' ', '_');
  std::replace(name.begin(), name.end(), ':', '-');
  name += "-" + replay.header.mode + "-" + replay.header.arena;
  const std::string folder = ReplaysFolder();
  std::string path = pb::path_join(folder, name + std::string(kReplayExtension));
  // A name already taken gets a number: the second file ends in -2, the third in -3.
  for (int n = 2; pb::files().exists(path); ++n)
    path = pb::path_join(folder, name + "-" + std::to_string(n) + std::string(kReplayExtension));
  if (std::string error; !WriteReplayFile(path, replay, error)) {
    pb::log::warning("The match's replay is not saved: " + error);
    return;
  }
  last_written_ = path;
  pb::log::info("Recorded the match to " + path);
  PruneReplays(folder, kKeptReplays);
}

}  // namespace app
