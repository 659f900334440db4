#pragma once
// The human player's health: damage from other combatants' paintballs, the health bar, and
// death — a lost match after a 4-second death view in free-for-all, a respawn after 4 seconds in
// war. During the death view the camera turns toward whoever fired the fatal ball.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace pb {
class Image;
class Object;
class Text;
}  // namespace pb
class CombatRecord;
class GunScript;

class PlayerScript : public pb::Behaviour {
 public:
  static constexpr float kDeathViewSeconds = 4.0f;
  static constexpr float kRespawnHealth = 100.0f;

  pb::Handle<pb::Image> healthFiller;  // on the HUD, a tree of its own
  float MaxHealth = 100.0f;
  float Health = 100.0f;
  bool Available = true;  // not used
  GunScript* gun = nullptr;
  int index = 0;
  pb::Object* Player = nullptr;  // deactivated while dead
  pb::Handle<pb::Object> DeathCam;
  float MatchTimeCount = 180.0f;  // not used
  int MatchTimeSec = 0;           // not used
  pb::Handle<pb::Object> aimCursor;  // on the HUD
  pb::Handle<pb::Object> Killer;
  pb::Object* PlayerMovement = nullptr;
  pb::Object* _cam = nullptr;
  bool Die = false;
  float rotationTime = 0.0f;
  bool rotating = false;
  glm::vec3 newDirection{0.0f};
  glm::quat toRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float speed = 0.01f;
  /// Feedback when a ball hits the player: an indicator at the edge of the view that turns to
  /// point where the shot came from, and a red tint over the view; both fade over
  /// kHitFeedbackSeconds.
  static constexpr float kHitFeedbackSeconds = 0.6f;
  pb::Handle<pb::Object> hitIndicator;  // on the HUD; its UiRect turns about the screen centre
  pb::Handle<pb::Image> hitTint;  // on the HUD
  float hitTintAlpha = 0.35f;
  /// Words on the HUD while the player is out: "<killer> got you", and in war the seconds to the
  /// respawn, "BACK IN 4" down to "BACK IN 1". Shown and hidden here; either may be unset.
  pb::Handle<pb::Text> outText;
  pb::Handle<pb::Text> backInText;

  void TakeDamage(float Damage);
  void checkHealth();
  void rotaionPlayerDeath();
  pb::Routine waitBeforeMatchEnd();
  pb::Routine RespawnPlayer();
  void stopCamMovement();
  void ResetCamMovement();

  void awake() override;
  void update() override;
  void on_contact(const pb::Contact& contact) override;

 private:
  void show_hit_from(const pb::Object& shooter);
  void fade_hit_feedback();
  void record_death();
  void show_out_notes();
  void hide_out_notes();

  bool death_handled_ = false;  // this death's routine has been started
  bool death_recorded_ = false;   // this death has been counted
  double hit_shown_at_ = -1.0;
  double respawn_due_ = -1.0;  // game clock of the war respawn under way, else -1
  CombatRecord* record_ = nullptr;
};
