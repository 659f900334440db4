#pragma once
// The human player's paint gun: fires paintballs of random colours at the gun's rate while
// "Fire" is held, from a magazine of 60; an empty gun dry-fires, and the next pull starts a
// 4-second reload shown by a filling, colour-changing bar.
#include <string>
#include <vector>

#include "combat/CombatantKit.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "match/RosterMember.h"

namespace pb {
class AudioSource;
class Image;
class Object;
class Text;
class Transform;
}  // namespace pb

class CombatRecord;

class GunScript : public pb::Behaviour, public RosterMember {
 public:
  static constexpr int kMagazine = 60;
  static constexpr int kReloadSteps = 40;
  static constexpr float kReloadStepSeconds = 0.1f;
  static constexpr float kReloadFillPerStep = 0.033f;

  /// One gun the player can own, in the order of the weapon selection screen.
  using GunsDataClass = GunRecord;

  std::vector<GunsDataClass> guns;
  int CurrentPlayerGun = 0;
  std::vector<std::string> BallColors;
  /// Scaled game time before which the gun does not fire (seconds).
  double nextTimetoFire = 0.0;
  pb::Transform* spawnpoint = nullptr;
  int damage = 0;
  int firerate = 0;
  float force = 1000.0f;
  bool canfire = true;
  pb::Handle<pb::Object> owner;
  int bullets = kMagazine;
  // On the HUD, a tree of its own: held by handle.
  pb::Handle<pb::Text> bulletsText;
  pb::Handle<pb::Text> ReloadingText;
  pb::Handle<pb::Object> aimcursor;
  pb::Handle<pb::Image> Reloading;
  bool ReloadingBool = false;
  pb::AudioSource* shootSound = nullptr;
  pb::AudioSource* dryFireSound = nullptr;
  /// Feedback when one of the player's balls hits a bot: a marker over the aim cursor, shown for
  /// kHitMarkerSeconds, and a short sound.
  static constexpr float kHitMarkerSeconds = 0.2f;
  pb::Handle<pb::Object> hitMarker;  // on the HUD
  pb::AudioSource* hitSound = nullptr;

  /// A ball of this gun has hit another combatant.
  void HitConfirmed();

  /// Fires one paintball, or handles the empty magazine.
  void shoot();
  /// The reload routine: 40 steps of 0.1 s, then a full magazine.
  pb::Routine reloadingGun();

  /// The opening countdown's trigger lock: canfire is its opposite.
  void SetTriggerLocked(bool locked) override { canfire = !locked; }

  void awake() override;
  void update() override;

 private:
  void show_bullets();
  CombatRecord* record_ = nullptr;
  double hit_marker_until_ = -1.0;
};
