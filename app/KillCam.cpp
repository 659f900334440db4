#include "app/KillCam.h"

#include <algorithm>

#include "app/ReplayPlayer.h"
#include "app/ReplayRecorder.h"
#include "app/ReplayViewer.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render_gl/Renderer.h"

namespace app {

KillCam::KillCam(const ReplayRecorder& recorder) : recorder_(recorder) {}
KillCam::~KillCam() { stop(); }

bool KillCam::showing() const { return player_ && player_->frame() >= from_; }

void KillCam::stop() {
  if (!player_) return;
  pb::World* live = pb::World::current();
  player_.reset();
  eye_ = nullptr;
  if (live) live->make_current();
}

void KillCam::after_step(bool enabled) {
  const Simulation* match = recorder_.match();
  const bool dead = match && match->player_dead();
  const bool hit_out = dead && !was_dead_;
  was_dead_ = dead;
  if (!dead || !enabled) {
    stop();
    return;
  }
  pb::World* live = pb::World::current();
  if (hit_out) {
    stop();
    killer_ = match->killer_of_player();
    if (killer_ <= 0) return;  // out by no bot's hand: nothing to show
    replay_ = match->recording();
    // Back from the hit by the seconds to show, frame by frame.
    double back = 0.0;
    from_ = replay_.frames.size();
    while (from_ > 0 && back < kSecondsBefore) back += replay_.frames[--from_].dt;
    player_ = std::make_unique<ReplayPlayer>(replay_);
    std::string error;
    if (!player_->start(error)) {
      pb::log::warning("No kill cam: " + error);
      player_.reset();
    } else {
      eye_ = player_->world().create_object("KillCamEye");
      pb::Camera* camera = eye_->add<pb::Camera>();
      camera->takes_over = true;
    }
  } else if (player_) {
    // Catching up at full speed, then a recorded frame for each live one until the hit; the last
    // moment then stays until the death view ends.
    const int frames = player_->frame() < from_ ? kCatchUpFramesPerFrame : 1;
    for (int i = 0; i < frames && player_->frame() < replay_.frames.size(); ++i) player_->step();
  }
  if (live) live->make_current();
}

void KillCam::draw(pb::render::Renderer& renderer, glm::ivec2 screen) {
  if (!showing() || !PlaceEyeOn(player_->simulation(), killer_, eye_->transform())) return;
  pb::World* live = pb::World::current();
  // A quarter of the screen's width, 16:9, on the right halfway up.
  const glm::ivec2 size{std::max(screen.x / 4, 64), std::max(screen.x / 4 * 9 / 16, 36)};
  const glm::ivec2 origin{screen.x - size.x - screen.x / 64, screen.y / 2 - size.y / 2};
  player_->world().make_current();
  renderer.prepare(player_->world(), size);
  renderer.submit_inset(origin);
  if (live) live->make_current();
}

}  // namespace app
