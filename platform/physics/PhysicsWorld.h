#pragma once
// The physics world: rigid bodies and colliders on scene objects, stepped with the world's fixed
// steps, contact "enter" events for behaviours, and sphere-overlap and ray queries.
//
// What it does, each fixed step of scaled time (time scale 0 stops it):
//   1. kinematic bodies take their object's pose; static and dynamic bodies whose transform was
//      moved by game code since the last step are teleported there (dynamic ones keep their
//      velocity)
//   2. the simulation advances one step of `dt`
//   3. dynamic bodies write their pose back to their object's transform
//   4. pairs of colliders that touch now (penetration or contact, distance <= 0) and did not
//      touch after the previous step are reported: every live Behaviour on each of the two objects
//      gets on_contact once, with the touching points (on the other collider's surface) and
//      normals (from the other collider toward the receiver). A pair that stays in touch is not
//      reported again until it has separated or one side has been out of play. Pairs where
//      neither body is dynamic (static or kinematic against static or kinematic) never touch.
//      Pairs are reported in the order their colliders first joined the world, the earlier
//      collider's object first. Handlers may deactivate, move or destroy objects: a pair is
//      reported only while both sides are still in play as they were when it was found, and then
//      to both sides, even if the first side's handler took itself out of play.
//
// Layers: an object's layer L (0..31) is the filter bit 1 << L; every layer collides with every
// other unless set_layers_collide says otherwise. Queries take a mask of layer bits.
//
// Register one PhysicsWorld with a World before the scene that uses it is built; it must be
// destroyed before its World. Everything runs on the main thread.
#include <cstdint>
#include <memory>
#include <span>

#include <glm/vec3.hpp>

#include "platform/core/World.h"

namespace pb {

class Collider;
class Rigidbody;

/// Layer bits for queries and filters.
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
/// The bit of one layer [Limit: 0..31].
constexpr std::uint32_t layer_bit(int layer) { return 1u << static_cast<unsigned>(layer); }

struct RaycastHit {
  Collider* collider = nullptr;
  glm::vec3 point{0.0f};
  /// Surface normal at the hit, facing the ray's origin side.
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  /// From the ray's origin to the hit (units).
  float distance = 0.0f;
};

class PhysicsWorld final : public System {
 public:
  /// Registers itself with `world`; unregisters when destroyed.
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// One simulation step of `dt` scaled seconds, then contact dispatch. Called by the World.
  void fixed_step(float dt) override;

  /// Acceleration applied to dynamic bodies that use gravity (units/s²). Default (0, -9.81, 0).
  glm::vec3 gravity() const;
  void set_gravity(glm::vec3 gravity);

  /// Whether bodies on layers `a` and `b` (0..31; the same layer for bodies of one layer) touch
  /// and push each other. All pairs do by default. Applies to live bodies at once.
  void set_layers_collide(int a, int b, bool collide);

  /// Writes the transforms of static and kinematic bodies, and game-moved dynamic ones, into the
  /// simulation now, as the next step would. Queries otherwise see poses as of the last step, plus
  /// bodies that went live since (at the pose they went live with).
  void sync_transforms();

  /// Colliders on layers in `layer_mask` that overlap or touch the sphere, written to `results`
  /// from the front in the order the colliders first joined the world. Returns how many were
  /// written: never more than results.size(); the later ones beyond that are not reported. Each
  /// collider is reported once. Queries test the live bodies' own shapes (the static ones gathered
  /// once, again only when one comes, goes or moves), not the broadphase.
  /// `radius` in units [Limit: > 0].
  int overlap_sphere(glm::vec3 center, float radius, std::span<Collider*> results,
                     std::uint32_t layer_mask = kAllLayers);

  /// The nearest collider on layers in `layer_mask` hit by the ray from `origin` along
  /// `direction` within `max_distance` units. Colliders that contain `origin` are not reported
  /// (nor the back faces of triangle meshes). Returns false and leaves `hit` as it was when
  /// nothing is hit. `direction` need not be unit length [Limit: non-zero];
  /// `max_distance` [Limit: > 0].
  bool raycast(glm::vec3 origin, glm::vec3 direction, float max_distance, RaycastHit& hit,
               std::uint32_t layer_mask = kAllLayers);

  /// Parallel rays from each of `origins` along one `direction` within `max_distance`: found[i]
  /// and hits[i] are what raycast() answers for origins[i] (as many as the shortest of the three
  /// spans). Cheaper than one call each when the origins lie close together (a bundle around a
  /// line of fire): they share one search of the arena.
  void raycast_parallel(std::span<const glm::vec3> origins, glm::vec3 direction, float max_distance,
                        std::span<RaycastHit> hits, std::span<bool> found,
                        std::uint32_t layer_mask = kAllLayers);

  /// Colliders taking part in the simulation now (live), and all built ones (live or parked).
  std::size_t live_body_count() const;
  std::size_t body_count() const;
  /// Pairs of bodies whose bounds overlap and that may touch (never two static bodies).
  std::size_t broadphase_pair_count() const;

 private:
  friend class Collider;
  friend class Rigidbody;
  struct Impl;

  // Called by colliders and rigidbodies.
  void collider_enabled(Collider& collider);
  void collider_disabled(Collider& collider);
  void collider_destroyed(Collider& collider);
  void rebuild(Collider& collider);
  void rigidbody_changed(Rigidbody& rigidbody);
  void set_body_velocity(Rigidbody& rigidbody, glm::vec3 velocity);
  glm::vec3 body_velocity(const Rigidbody& rigidbody) const;

  World& world_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pb
