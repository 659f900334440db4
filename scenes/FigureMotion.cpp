/*
 * Poses a figure's joints each late update, either as a walk cycle scaled by the eased "running"
 * value or as a single sag into a slump. Both work from the rest pose stored in awake, so the
 * joints must be assigned before that, and no error builds up from frame to frame. When a walking
 * bot is switched off with no health left, it also looks for the downed figure at its feet, paints
 * it and plays the fall.
 */
#include "scenes/FigureMotion.h"

#include <algorithm>
#include <cmath>

#include "combat/enemy.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/Animator.h"
#include "scenes/Effects.h"
#include "scenes/MatchAudio.h"
#include "scenes/Player.h"
#include "scenes/GameSounds.h"

namespace scenes {
namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kLegSwingDegrees = 30.0f;
constexpr float kArmSwayDegrees = 6.0f;
constexpr float kLeanDegrees = 9.0f;
constexpr float kBob = 0.05f;          // units, twice a stride
constexpr float kEaseRate = 6.0f;      // per second
constexpr float kDownedMatch = 0.05f;  // units between a bot's feet and its downed figure

glm::quat turn(glm::vec3 axis, float degrees) { return glm::angleAxis(glm::radians(degrees), axis); }

}  // namespace

// A joint that is not set keeps an identity rest and is skipped by every pose.
void FigureMotion::awake() {
  if (joints.body) {
    rest_.body_position = joints.body->local_position();
    rest_.body = joints.body->local_rotation();
  }
  if (joints.head) rest_.head = joints.head->local_rotation();
  if (joints.left_arm) rest_.left_arm = joints.left_arm->local_rotation();
  if (joints.right_arm) rest_.right_arm = joints.right_arm->local_rotation();
  if (joints.left_leg) rest_.left_leg = joints.left_leg->local_rotation();
  if (joints.right_leg) rest_.right_leg = joints.right_leg->local_rotation();
}

// A downed figure comes from a pool, so each reuse must sag from the start and be open to painting
// again.
void FigureMotion::on_enable() {
  slump_ = 0.0f;
  dressed = false;
}

void FigureMotion::on_disable() {
  // Only a dead bot goes on: switching off a living one, a slumping figure or an object being
  // destroyed does nothing.
  if (mode != Mode::Walk || !brain || brain->Health > 0.0f || object().is_pending_destroy()) return;
  if (!MatchEffects::Hidden(world(), fx_, fx_looked_)) dress_downed_figure();
  if (MatchAudio* audio = MatchAudio::Of(world(), audio_))
    audio->PlayAt(GameSounds::Shared().BotDowned, transform().position());
}

void FigureMotion::dress_downed_figure() const {
  if (!colours) return;
  // The downed figure was taken from its pool and placed at this bot's feet a moment ago.
  const glm::vec3 feet = transform().position() - glm::vec3(0.0f, kBodyCentre, 0.0f);
  // Walks every object in the world, which is affordable because it happens once per death.
  for (pb::Object* o : world().objects()) {
    if (!o || !o->active_in_hierarchy() || !o->compare_tag("raggdoll")) continue;
    auto* doll = o->get<FigureMotion>();
    // The flag keeps two bots that fall on the same spot from painting the same figure.
    if (!doll || doll->dressed) continue;
    const glm::vec3 d = o->transform().position() - feet;
    // Compares squared distance on the floor plane and ignores height: offsets of 0.03 and 0.03
    // give 0.0018, within the limit of 0.0025.
    if (d.x * d.x + d.z * d.z > kDownedMatch * kDownedMatch) continue;
    if (pb::Transform* figure = o->transform().find("Figure")) PaintFigure(figure->object(), *colours);
    doll->dressed = true;
    return;
  }
}

void FigureMotion::late_update() {
  const float dt = time().delta_time();
  if (dt <= 0.0f || MatchEffects::Hidden(world(), fx_, fx_looked_)) return;
  if (mode == Mode::Slump) {
    if (slump_ >= kSlumpSeconds) return;
    // The clamp makes the last step land exactly on the full slump, after which the joints are
    // left alone.
    slump_ = std::min(slump_ + dt, kSlumpSeconds);
    const float t = slump_ / kSlumpSeconds;
    // Smoothstep, slow at both ends: a quarter of the way through, k is about 0.16.
    const float k = t * t * (3.0f - 2.0f * t);
    // The slumped rotation replaces the rest rotation at k = 1, whereas the walk turns are applied
    // on top of rest.
    auto pose = [k](pb::Transform* j, glm::quat rest, glm::quat slumped) {
      if (j) j->set_local_rotation(glm::slerp(rest, slumped, k));
    };
    pose(joints.body, rest_.body, turn({1, 0, 0}, 28.0f));
    pose(joints.head, rest_.head, turn({1, 0, 0}, 38.0f) * turn({0, 0, 1}, 14.0f));
    pose(joints.left_arm, rest_.left_arm, turn({0, 0, 1}, -55.0f) * turn({1, 0, 0}, -15.0f));
    pose(joints.right_arm, rest_.right_arm, turn({0, 0, 1}, 60.0f) * turn({1, 0, 0}, -25.0f));
    pose(joints.left_leg, rest_.left_leg, turn({0, 0, 1}, -10.0f) * turn({1, 0, 0}, -30.0f));
    pose(joints.right_leg, rest_.right_leg, turn({0, 0, 1}, 12.0f) * turn({1, 0, 0}, -12.0f));
    if (joints.body) joints.body->set_local_position(rest_.body_position - glm::vec3(0.0f, 0.12f * k, 0.0f));
    return;
  }

  const float target = animator ? std::clamp(animator->get_float("running"), 0.0f, 1.0f) : 0.0f;
  // Closes a tenth of the gap in a 60th of a second; the cap prevents overshoot on frames longer
  // than a sixth of a second.
  running_ += (target - running_) * std::min(1.0f, kEaseRate * dt);
  // Easing alone would only creep towards zero, so the last trace is cut off.
  if (running_ < 1e-3f && target == 0.0f) running_ = 0.0f;
  // Taken before the phase advances, so a change of sign shows a footfall, twice a stride: about
  // 3.4 a second at full run.
  const float before = std::sin(phase_);
  // The phase keeps turning at 0.3 of full rate when standing, unseen because each swing is scaled
  // by running_. Wrapping keeps it small and precise.
  phase_ = std::fmod(phase_ + dt * kStridesPerSecond * kTwoPi * (0.3f + 0.7f * running_), kTwoPi);
  const float s = std::sin(phase_);
  // A foot lands each time the stride passes its middle.
  if (running_ > 0.5f && (before < 0.0f) != (s < 0.0f))
    if (MatchAudio* audio = MatchAudio::Of(world(), audio_))
      audio->PlayAt(GameSounds::Shared().Footstep, transform().position() - glm::vec3(0.0f, kBodyCentre, 0.0f),
                    0.5f);
  // Legs swing opposite ways, and each arm moves against the leg on its own side.
  const float swing = s * kLegSwingDegrees * running_;
  if (joints.left_leg) joints.left_leg->set_local_rotation(turn({1, 0, 0}, swing) * rest_.left_leg);
  if (joints.right_leg) joints.right_leg->set_local_rotation(turn({1, 0, 0}, -swing) * rest_.right_leg);
  const float sway = s * kArmSwayDegrees * running_;
  if (joints.left_arm) joints.left_arm->set_local_rotation(turn({1, 0, 0}, -sway) * rest_.left_arm);
  if (joints.right_arm) joints.right_arm->set_local_rotation(turn({1, 0, 0}, sway) * rest_.right_arm);
  if (joints.body) {
    joints.body->set_local_rotation(turn({1, 0, 0}, kLeanDegrees * running_) * turn({0, 0, 1}, s * 2.5f * running_) *
                                    rest_.body);
    // The absolute value lifts the body on both halves of the stride, never below its rest height.
    joints.body->set_local_position(rest_.body_position + glm::vec3(0.0f, std::abs(s) * kBob * running_, 0.0f));
  }
  // Tilts the head back by up to 5.4 degrees against the body's 9 degree lean, so the face stays
  // nearer level.
  if (joints.head) joints.head->set_local_rotation(turn({1, 0, 0}, -0.6f * kLeanDegrees * running_) * rest_.head);
}

}  // namespace scenes
