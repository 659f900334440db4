#pragma once
// The look of shots and hits, built from pooled objects so a match allocates nothing for them:
// a flash and a puff of smoke at the muzzle, a short trail behind each ball, a burst of drops
// where a ball lands, and paint marks that stay on the walls and floor for the whole match (a
// bounded pool: when it is full the oldest mark is moved). None of it touches play or the
// random numbers, so a match plays the same with or without it.
#include <array>
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/WorldLocal.h"

namespace pb {
class MeshRenderer;
class Object;
class Rigidbody;
}  // namespace pb

namespace scenes {

class MatchEffects : public pb::Behaviour {
 public:
  static constexpr std::size_t kFlashes = 8;
  static constexpr std::size_t kPuffs = 24;   // three a shot
  static constexpr std::size_t kDrops = 48;   // six a hit
  static constexpr std::size_t kMarks = 96;   // lasting paint marks
  static constexpr float kFlashSeconds = 0.05f;
  static constexpr float kPuffSeconds = 0.45f;
  static constexpr float kDropSeconds = 0.4f;

  /// The match's effects, or nullptr when the scene has none; `cache` keeps the answer.
  static MatchEffects* Of(pb::World& world, pb::Handle<MatchEffects>& cache);
  /// Whether the scene's effects are switched off (false when it has none), for the looks kept
  /// elsewhere (trails, the figures' motion). The scene is searched once: `looked` says so.
  static bool Hidden(pb::World& world, pb::Handle<MatchEffects>& cache, bool& looked);

  /// A shot leaving a muzzle at `at` along `direction`.
  void Flash(glm::vec3 at, glm::vec3 direction);
  /// A ball of `colour` bursting at `at`, moving along `velocity` when it hit.
  void Burst(glm::vec3 at, glm::vec3 velocity, glm::vec4 colour);
  /// A lasting mark of `colour` at `at`, its disc's up axis along `rotation`'s.
  void Mark(glm::vec3 at, glm::quat rotation, glm::vec4 colour, float diameter);

  std::size_t marks_made() const { return marks_made_; }
  /// Muzzle flashes placed (none while the effects are not shown).
  std::size_t flashes_made() const { return flashes_made_; }

  /// Whether anyone sees the effects. A match played with no window (the simulator) switches
  /// them off: flashes, trails, bursts and marks are then neither placed nor aged, the figures
  /// stand still, and the match plays the same.
  bool shown() const { return shown_; }
  void set_shown(bool shown) { shown_ = shown; }

  void awake() override;
  void update() override;

 private:
  static MatchEffects* find(pb::World& world);
  static pb::WorldLocal<pb::Handle<MatchEffects>> awake_;  // the latest to wake, per world

  struct Particle {
    pb::Object* object = nullptr;
    pb::MeshRenderer* mesh = nullptr;
    float age = -1.0f;  // below 0: idle
    float life = 1.0f;
    glm::vec3 velocity{0.0f};
    float size = 1.0f;
    float alpha = 1.0f;
  };
  template <std::size_t N>
  Particle& next(std::array<Particle, N>& pool, std::size_t& cursor);
  void make(Particle& p, const char* name, int primitive, glm::vec4 colour, bool glow);

  std::array<Particle, kFlashes> flashes_{};
  std::array<Particle, kPuffs> puffs_{};
  std::array<Particle, kDrops> drops_{};
  std::array<pb::Object*, kMarks> marks_{};
  std::size_t flash_cursor_ = 0, puff_cursor_ = 0, drop_cursor_ = 0, mark_cursor_ = 0;
  std::size_t marks_made_ = 0;
  std::size_t flashes_made_ = 0;
  std::uint32_t spread_ = 1;  // a small generator of its own, apart from the game's
  bool shown_ = true;
};

/// On a paintball: the trail behind it, the muzzle flash when it is launched and the burst when
/// it lands (it lands when its object is switched off in flight).
class BallEffects : public pb::Behaviour {
 public:
  pb::Object* trail = nullptr;  // a child, stretched along the flight
  glm::vec4 colour{1.0f};

  void awake() override;
  void on_enable() override;
  void on_disable() override;
  void late_update() override;
  void on_contact(const pb::Contact& contact) override;

 private:
  const pb::Rigidbody* body_ = nullptr;
  pb::Handle<class MatchAudio> audio_;
  double enabled_at_ = 0.0;
  bool launched_ = false;  // flashed at the muzzle; bursts when it lands
  bool fresh_ = false;
  glm::vec3 last_velocity_{0.0f};
  pb::Handle<MatchEffects> fx_;
  bool fx_looked_ = false;
};

/// On a paint splash: leaves a lasting mark where it lands on the arena (not on bots).
class SplashMark : public pb::Behaviour {
 public:
  glm::vec4 colour{1.0f};
  float diameter = 0.7f;
  void start() override;

 private:
  pb::Handle<MatchEffects> fx_;
};

}  // namespace scenes
