#include "scenes/Player.h"

#include <string>

#include <glm/gtc/quaternion.hpp>

#include "combat/GunScript.h"
#include "combat/PlayerScript.h"
#include "match/CombatRecord.h"
#include "scenes/GameSounds.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/first_person/FirstPersonController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/input/SettingsStore.h"
#include "platform/render/Camera.h"
#include "scenes/Hud.h"
#include "scenes/Models.h"
#include "scenes/Prefabs.h"

namespace scenes {
namespace {

// The four guns of the weapon selection, each with its own feel; their models are in Models.h,
// in the same order, and the colours are their bodies'.
constexpr GunDesign kGuns[kGunModelCount] = {
    {"Splatter", 12, 4, {0.06f, 0.08f, 0.34f}, {0.28f, 0.34f, 0.44f, 1.0f}},  // all-rounder
    {"Hornet", 9, 8, {0.05f, 0.07f, 0.28f}, {0.98f, 0.78f, 0.10f, 1.0f}},     // sprays fast
    {"Thumper", 20, 2, {0.09f, 0.10f, 0.38f}, {0.58f, 0.12f, 0.10f, 1.0f}},   // slow and heavy
    {"Marksman", 12, 5, {0.05f, 0.07f, 0.46f}, {0.10f, 0.50f, 0.56f, 1.0f}},  // long and steady
};

constexpr float kAimConvergence = 12.0f;
// Where the gun sits in front of the eye: low and to the right.
constexpr glm::vec3 kGunInEye{0.2f, -0.21f, 0.72f};

}  // namespace

std::span<const GunDesign> GunDesigns() { return kGuns; }

PlayerRig BuildPlayer(pb::World& w, const Hud& hud, glm::vec3 position) {
  PlayerRig rig;
  rig.root = w.create_object(names::kPlayer);
  rig.root->set_tag(tags::kEnemy);
  rig.root->set_layer(kCombatantLayer);
  rig.root->transform().set_position(position);
  rig.root->add<pb::CapsuleCollider>(0.4f, 2.0f);
  rig.root->add<pb::Rigidbody>(70.0f)->set_kinematic(true);

  rig.controls = w.create_object("Controls", &rig.root->transform());
  rig.camera = w.create_object("Camera", &rig.root->transform());
  rig.camera->transform().set_local_position({0.0f, kEyeHeight - kBodyCentre, 0.0f});
  auto* eye = rig.camera->add<pb::Camera>();
  eye->follows_view_setting = true;  // the player's field-of-view setting
  eye->horizontal_fov_degrees = pb::settings_store().current().field_of_view;
  rig.camera->add<pb::AudioListener>();
  rig.view = w.create_object("GunView", &rig.camera->transform());

  rig.root->add<CombatRecord>()->DisplayName = std::string(names::kYou);
  rig.gun = rig.root->add<GunScript>();
  for (int i = 0; i < kGunModelCount; ++i) {
    const GunDesign& g = kGuns[i];
    pb::Object* model = BuildGunModel(w, i, &rig.view->transform());
    model->transform().set_local_position(kGunInEye);
    model->set_active(false);
    pb::Object* muzzle = w.create_object("Muzzle", &model->transform());
    muzzle->transform().set_local_position(GunMuzzle(i));
    // Aim the muzzle a little inward, so balls cross the middle of the view (the aim cursor)
    // kAimConvergence units ahead.
    const glm::vec3 muzzle_in_eye = kGunInEye + GunMuzzle(i);
    const glm::vec3 aim = glm::normalize(glm::vec3(0.0f, 0.0f, kAimConvergence) - muzzle_in_eye);
    muzzle->transform().set_local_rotation(glm::quatLookAtLH(aim, glm::vec3(0.0f, 1.0f, 0.0f)));
    rig.gun->guns.push_back({model, &muzzle->transform(), g.damage, g.fire_rate});
  }
  for (std::string_view c : kBallColours) rig.gun->BallColors.emplace_back(c);
  rig.gun->bulletsText = hud.bullets;
  rig.gun->ReloadingText = hud.reload_caption;
  rig.gun->aimcursor = hud.aim_cursor;
  rig.gun->Reloading = hud.reload_bar;
  const GameSounds& sounds = GameSounds::Shared();
  rig.gun->shootSound = rig.view->add<pb::AudioSource>();
  rig.gun->shootSound->set_clip(sounds.PaintballShot);
  rig.gun->shootSound->set_volume(0.6f);
  pb::Object* dry = w.create_object("DryFire", &rig.view->transform());
  rig.gun->dryFireSound = dry->add<pb::AudioSource>();
  rig.gun->dryFireSound->set_clip(sounds.DryFire);
  rig.gun->hitMarker = hud.hit_marker;
  // On the camera, not the gun view: a ball still in flight may land while the player is out.
  pb::Object* tick = w.create_object("HitSound", &rig.camera->transform());
  rig.gun->hitSound = tick->add<pb::AudioSource>();
  rig.gun->hitSound->set_clip(sounds.HitMarker);
  rig.gun->hitSound->set_volume(0.7f);

  auto* moves = rig.controls->add<pb::FirstPersonController>();
  moves->body = &rig.root->transform();
  moves->eye = &rig.camera->transform();
  moves->radius = 0.4f;
  moves->half_height = kBodyCentre;
  moves->blocking_layers = ~pb::layer_bit(kPaintballLayer);

  rig.health = rig.root->add<PlayerScript>();
  rig.health->healthFiller = hud.health_bar;
  rig.health->Player = rig.view;
  rig.health->aimCursor = hud.aim_cursor;
  rig.health->PlayerMovement = rig.controls;
  rig.health->_cam = rig.camera;
  rig.health->hitIndicator = hud.hit_indicator;
  rig.health->hitTint = hud.hit_tint;
  rig.health->outText = hud.out_note;
  rig.health->backInText = hud.back_in;
  return rig;
}

}  // namespace scenes
