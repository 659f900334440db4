/*
 * Turns the time a target has been in view into an aim error, and paces shots into bursts.
 * error_degrees(), draw_error() and fired() read the level through a pointer that starts null, so
 * set_level() must come first.
 */
#include "combat/AimModel.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Random.h"

void AimModel::watch(pb::ObjectId target, double now, pb::Random& random) {
  if (target.slot == 0) return;  // out of view: the engagement is kept for kForgetSeconds
  if (target == target_ && now - last_seen_ <= kForgetSeconds) {
    last_seen_ = now;
    return;
  }
  target_ = target;
  engaged_at_ = now;
  last_seen_ = now;
  // A pause already running is left alone, so switching targets does not cut it short.
  burst_ = 0;
  const float angle = random.range(0.0f, 6.2831853f);
  first_error_ = {std::cos(angle), std::sin(angle)};
}

float AimModel::error_degrees(double now) const {
  const BotDifficulty& l = *level_;
  const double kept = std::max(0.0, engaged_for(now));
  // With start 9, settled 3 and settle time 1, one second in view gives 3 + 0.37 * 6, about 5.2
  // degrees.
  const double fade = l.aimSettleSeconds > 0.0f ? std::exp(-kept / l.aimSettleSeconds) : 0.0;
  return l.aimErrorSettledDegrees +
         static_cast<float>(fade) * std::max(0.0f, l.aimErrorStartDegrees - l.aimErrorSettledDegrees);
}

glm::vec2 AimModel::draw_error(double now, pb::Random& random) const {
  const BotDifficulty& l = *level_;
  const float wide = error_degrees(now) - l.aimErrorSettledDegrees;
  glm::vec2 scatter{0.0f};
  if (l.aimErrorSettledDegrees > 0.0f) {
    // Uniform over the disc of the settled error.
    const float angle = random.range(0.0f, 6.2831853f);
    // The root keeps the density even: a draw of 0.25 gives half the radius, which encloses a
    // quarter of the area.
    const float r = l.aimErrorSettledDegrees * std::sqrt(random.value());
    scatter = {r * std::cos(angle), r * std::sin(angle)};
  }
  return first_error_ * wide + scatter;
}

void AimModel::fired(double now) {
  const BotDifficulty& l = *level_;
  if (l.burstShots <= 0) return;
  if (++burst_ >= l.burstShots) {
    burst_ = 0;
    pause_until_ = now + l.burstPauseSeconds;
  }
}

glm::quat AimModel::turn_toward(glm::quat current, glm::quat goal, float max_degrees) {
  // Both signs are the same rotation; flipping makes the slerp take the shorter arc.
  if (glm::dot(current, goal) < 0.0f) goal = -goal;
  const float angle = glm::degrees(glm::angle(glm::normalize(glm::inverse(current) * goal)));
  if (!(angle > max_degrees) || angle < 1e-4f) return goal;
  return glm::normalize(glm::slerp(current, goal, max_degrees / angle));
}
