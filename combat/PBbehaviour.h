#pragma once
// A paintball: fired from a pool by a shooter, it carries the shooter's damage and identity, and on
// its first contact with anything leaves a splash of its colour on bots, walls and ragdolls, goes
// back to its pool and vanishes. The combatant it touches reads `damage` and `Owner` in its own
// contact handling; the ball never applies damage itself.
//
// Lifecycle: idle (inactive, in its queue) → placed (active at the muzzle, kinematic) → flying
// (launched by Shoot, dynamic) → spent (inactive, back in the queue) on its first contact.
#include <string>
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace pb {
class Object;
class Rigidbody;
class Transform;
struct ContactPoint;
}  // namespace pb

class PBbehaviour : public pb::Behaviour {
 public:
  static constexpr std::string_view RTag = "red";
  static constexpr std::string_view BTag = "blue";
  static constexpr std::string_view GTag = "green";
  static constexpr std::string_view OTag = "orange";
  static constexpr std::string_view RSplash = "redSplash";
  static constexpr std::string_view BSplash = "blueSplash";
  static constexpr std::string_view GSplash = "greenSplash";
  static constexpr std::string_view OSplash = "orangeSplash";

  /// Launch speeds are set for a match running at its target of 60 frames per second: force ×
  /// this, whatever the length of the frame the shot is fired in.
  static constexpr float kReferenceFrameTime = 1.0f / 60.0f;

  int damage = 0;                 // set at launch
  pb::Rigidbody* rb = nullptr;    // own rigid body, looked up on first activation
  pb::Handle<pb::Object> Owner;   // the combatant that fired it; set at launch
  std::string ptag;               // the ball's colour, the tag of its pool

  /// Launches the ball along `direction`'s forward axis at force × kReferenceFrameTime units per
  /// second, with damage `dmg` and the owner of the latest spawnObject request.
  void Shoot(const pb::Transform& direction, float force, int dmg);
  /// Places a splash of the ball's colour at `contact`, its up axis along the contact normal, as a
  /// child of `parent` (kept where it was placed), so it moves with what it sticks to.
  void spawnSplash(const pb::ContactPoint& contact, pb::Object* parent);
  /// Hands the ball back to its pool without deactivating it.
  void EnqueCall();

  void on_enable() override;
  void on_contact(const pb::Contact& contact) override;

 private:
  bool missing_rb_logged_ = false;
};
