/*
 * Drives the player's gun, from choosing the weapon in awake to firing and reloading. update
 * limits the rate and calls shoot, which takes a ball from the world's ObjectPooling, launches it
 * through PBbehaviour and spends a round. Once the magazine is empty, ReloadingBool lets a single
 * pull start reloadingGun, which refills bullets at its end. Hit feedback runs separately:
 * HitConfirmed sets a deadline and update hides the marker when it passes.
 */
#include "combat/GunScript.h"

#include "combat/ObjectPooling.h"
#include "combat/PBbehaviour.h"
#include "match/AIManager.h"
#include "match/CombatRecord.h"
#include "match/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Widgets.h"

void GunScript::awake() {
  if (AIManager* roster = AIManager::Instance()) owner = roster->heroplayer;
  CurrentPlayerGun = GameManager::Instance().CurrentPlayer;
  // An empty guns list fails this test too; index 0 is then never used, because the block below is
  // skipped.
  if (CurrentPlayerGun < 0 || CurrentPlayerGun >= static_cast<int>(guns.size())) {
    pb::log::error("GunScript on '" + object().name() + "': CurrentPlayerGun " +
                   std::to_string(CurrentPlayerGun) + " is not an entry of guns (" +
                   std::to_string(guns.size()) + "); using gun 0");
    CurrentPlayerGun = 0;
  }
  if (!guns.empty()) {
    const GunsDataClass& g = guns[static_cast<std::size_t>(CurrentPlayerGun)];
    if (g.Guns) g.Guns->set_active(true);
    spawnpoint = g.SpawnPoint;
    damage = g.Damage;
    firerate = g.fireRate;
  }
  // update divides by firerate; zero would push the next shot to infinity and silence the gun.
  if (firerate <= 0) {
    pb::log::error("GunScript on '" + object().name() + "': fireRate must be at least 1; using 1");
    firerate = 1;
  }
  show_bullets();
  record_ = object().get<CombatRecord>();
  if (hitMarker) hitMarker->set_active(false);
}

void GunScript::HitConfirmed() {
  if (hitMarker) hitMarker->set_active(true);
  // Each hit moves the deadline, so hits in quick succession keep the marker up without a gap.
  hit_marker_until_ = time().time() + kHitMarkerSeconds;
  if (hitSound) hitSound->play();
}

void GunScript::update() {
  const double now = time().time();
  if (hitMarker && hit_marker_until_ >= 0.0 && now >= hit_marker_until_) {
    hitMarker->set_active(false);
    hit_marker_until_ = -1.0;
  }
  if (pb::Input::of(world()).held(pb::Action::Fire) && now > nextTimetoFire && canfire) {
    // Counted from this frame: at 4 shots per second, a shot at 2.0 s allows the next on the first
    // frame after 2.25 s. Pulls on an empty magazine are spaced the same way.
    nextTimetoFire = now + 1.0 / firerate;
    shoot();
  }
}

void GunScript::shoot() {
  if (bullets >= 1) {
    if (shootSound) shootSound->play();
    ObjectPooling* pools = ObjectPooling::instance.in(world()).get();
    if (pools && spawnpoint && !BallColors.empty()) {
      const std::string& colour =
          BallColors[static_cast<std::size_t>(random().range(0, static_cast<int>(BallColors.size())))];
      if (pb::Object* ball = pools->spawnObject(colour, *spawnpoint, owner.get()))
        if (auto* pbb = ball->get<PBbehaviour>()) {
          pbb->Shoot(*spawnpoint, force, damage);
          if (record_) ++record_->Shots;
        }
    }
    // The round is spent even when no ball could be handed out.
    --bullets;
    show_bullets();
    // Set by every shot and cleared when a reload starts, so further pulls during the reload
    // cannot start a second routine.
    ReloadingBool = true;
  } else if (ReloadingBool) {
    ReloadingBool = false;
    if (aimcursor) aimcursor->set_active(false);
    if (Reloading) Reloading->enabled = true;
    if (ReloadingText) ReloadingText->enabled = true;
    start_routine(reloadingGun());
  }
  if (bullets <= 0 && dryFireSound) dryFireSound->play();
}

pb::Routine GunScript::reloadingGun() {
  int steps = 0;
  for (;;) {
    co_await pb::seconds(kReloadStepSeconds);
    if (Reloading) {
      Reloading->set_fill_amount(Reloading->fill_amount() + kReloadFillPerStep);
      const float fill = Reloading->fill_amount();
      // From an empty bar, step 7 gives about 0.23 and red; step 8, about 0.26, matches no branch
      // and stays red; step 11, about 0.36, turns yellow.
      if (fill <= 0.25f) Reloading->colour = pb::colours::red;
      else if (fill > 0.33f && fill <= 0.66f) Reloading->colour = pb::colours::yellow;
      else if (fill > 0.66f && fill <= 1.0f) Reloading->colour = pb::colours::green;
    }
    // Counting steps, not fill, keeps the reload at 40 x 0.1 = 4 s even without a bar.
    if (++steps >= kReloadSteps) break;
  }
  if (Reloading) {
    Reloading->set_fill_amount(0.0f);
    Reloading->enabled = false;
  }
  bullets = kMagazine;
  show_bullets();
  if (ReloadingText) ReloadingText->enabled = false;
  if (aimcursor) aimcursor->set_active(true);
}

void GunScript::show_bullets() {
  if (bulletsText) bulletsText->set_text(std::to_string(bullets));
}
