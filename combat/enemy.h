#pragma once
// A bot. Once a frame it looks for another combatant in its sight cone; while it sees one it
// stands, faces it and shoots at its fire rate; while it sees none it walks its navigation agent
// to a roaming point, heals a little there and picks another. A close attacker becomes its target.
// At 0 health it reports the kill, leaves a ragdoll and leaves play; in war it comes back 2 s
// later at the spawn point farthest from where it fell.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "combat/CombatantKit.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "match/RosterMember.h"
#include "match/SceneTags.h"

namespace pb {
class Animator;
class Collider;
class Image;
class NavMeshAgent;
class Object;
class Transform;
}  // namespace pb

class enemy : public pb::Behaviour, public RosterMember {
 public:
  /// The sight test considers at most this many combatants a frame.
  static constexpr int kSightBuffer = 10;
  static constexpr float kHealthBarSeconds = 2.0f;
  static constexpr int kRetargetSeconds = 15;
  /// Squared distance to a roaming point at which the bot heals and moves on.
  static constexpr float kRoamReachedSquared = 3.0f;
  static constexpr float kRespawnDelay = 2.0f;

  using GunsDataClass = GunRecord;

  std::vector<GunsDataClass> guns;
  std::vector<std::string> BallColors;
  std::string EnemyName;
  pb::NavMeshAgent* Enemyagent = nullptr;
  pb::Object* Healthbar = nullptr;
  pb::Image* healthFiller = nullptr;
  float MaxHealth = 100.0f;
  float Health = 100.0f;
  pb::Transform* Bulletspawnpoint = nullptr;
  int damage = 0;
  float force = 600.0f;
  float fireRate = 4.0f;
  /// Scaled game time before which the bot does not fire (seconds).
  double nextTimetoFire = 0.0;
  pb::Handle<pb::Object> CurrentTarget;
  float timecount = 0.0f;
  int seconds = 0;
  pb::Object* Enemyowner = nullptr;
  pb::Animator* anim = nullptr;
  int maxradius = 0;  // sight radius and ray length (units); also the retaliation threshold
  int maxangle = 0;   // half-angle of the sight cone (degrees)
  bool inVision = false;
  bool Ragdollbool = false;
  pb::Handle<pb::Object> farest;
  pb::Handle<pb::Object> temptarget;
  std::string killedBy;
  float healthVisbilityTime = 0.0f;
  /// Radius of the bot's paintballs: a shot is fired only when a ball this wide can fly from the
  /// muzzle to the target (units).
  float shotClearance = 0.1f;
  /// Layers the sight ray and the shot test look through (paintballs in flight block neither).
  std::uint32_t seeThroughLayers = 0;

  /// The sight test: true when a combatant in the cone is in clear view; it becomes the target.
  bool checkEnemyRadius();
  /// Fires one paintball at CurrentTarget if that target is alive.
  void shootPlayer();
  /// Whether a ball fired now would fly from the muzzle to `target` without touching anything
  /// else: the body-to-muzzle line and five parallel lines (centre and four at shotClearance
  /// around it) from the muzzle to the target.
  bool clearShot(const pb::Object& target);
  /// A new roaming target, or the human player when few combatants are left.
  void ResetTarget();
  void TakeDamage(float Damage);
  void TakeHealth();
  /// Colours the bar and handles death.
  void checkHealth();
  void RespawnEnemy();

  void JoinedAs(const std::string& name) override { EnemyName = name; }

  void awake() override;
  void update() override;
  void on_contact(const pb::Contact& contact) override;

 private:
  void face(const pb::Object& target);
  std::uint32_t sight_mask() const;
  void set_agent(bool enabled);
  pb::InvokeId respawn_call_ = 0;
  glm::quat muzzle_rest_{1.0f, 0.0f, 0.0f, 0.0f};  // the muzzle's pose relative to the body
  std::array<pb::Collider*, kSightBuffer> sight_buffer_{};
};
