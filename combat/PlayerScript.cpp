/*
 * Carries the player from a paintball contact through death to a respawn or a lost match. A
 * contact credits the shooter, stores it as Killer and lowers Health; the death itself is dealt
 * with in update, where checkHealth records it and starts the routine for the game mode. Killer is
 * read again there for the kill credit, the messages and the camera turn. Die guards the failure
 * sound, death_recorded_ the scoring and death_handled_ the routine, and RespawnPlayer clears all
 * three together.
 */
#include "combat/PlayerScript.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "combat/CombatantKit.h"
#include "combat/GunScript.h"
#include "combat/PBbehaviour.h"
#include "match/AIManager.h"
#include "match/CombatRecord.h"
#include "match/GameHandler.h"
#include "match/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Widgets.h"
#include "match/SceneTags.h"

namespace {
void set_shown(pb::Object* o, bool shown) {
  if (o) o->set_active(shown);
}
}  // namespace

void PlayerScript::awake() {
  gun = object().get<GunScript>();
  record_ = object().get<CombatRecord>();
  if (hitIndicator) hitIndicator->set_active(false);
  if (hitTint) hitTint->enabled = false;
  hide_out_notes();
}

void PlayerScript::on_contact(const pb::Contact& contact) {
  if (!contact.other || !contact.other->compare_tag(tags::kPaintball)) return;
  const PBbehaviour* ball = contact.other->get<PBbehaviour>();
  if (!ball) return;
  pb::Object* shooter = ball->Owner.get();
  if (shooter == &object()) return;  // the player's own paintballs do not hurt
  // Health is read before this ball's damage is taken off, so the fatal ball still counts as a hit
  // for the shooter, while balls landing after death do not.
  if (shooter && Health > 0.0f) {
    if (auto* theirs = shooter->get<CombatRecord>()) ++theirs->Hits;
    show_hit_from(*shooter);
  }
  Killer = shooter;
  TakeDamage(static_cast<float>(ball->damage));
}

void PlayerScript::show_hit_from(const pb::Object& shooter) {
  hit_shown_at_ = time().time();
  if (hitTint) {
    hitTint->enabled = true;
    hitTint->colour.a = hitTintAlpha;
  }
  if (!hitIndicator) return;
  hitIndicator->set_active(true);
  // The shooter in the body's horizontal frame: 0 degrees straight ahead (top of the screen),
  // counter-clockwise on screen for a shooter to the left.
  glm::vec3 forward = transform().forward();
  forward.y = 0.0f;
  // Forward turned a quarter to the right: (0, 0, 1) gives (1, 0, 0). Both vectors have the same
  // length, which cancels out in atan2, so neither needs normalising, and their zero y drops any
  // height difference.
  const glm::vec3 right{forward.z, 0.0f, -forward.x};
  const glm::vec3 to = shooter.transform().position() - transform().position();
  // A shooter directly to the right gives atan2(1, 0), 90 degrees, and the minus sign makes it
  // -90, clockwise on screen.
  if (auto* rect = hitIndicator->get<pb::UiRect>())
    rect->rotation_degrees = -glm::degrees(std::atan2(glm::dot(to, right), glm::dot(to, forward)));
}

void PlayerScript::fade_hit_feedback() {
  // A negative time means no feedback is showing.
  if (hit_shown_at_ < 0.0) return;
  // Falls from 1 at the hit to 0 after kHitFeedbackSeconds. Only the tint fades with it; the
  // indicator stays as it is until it is switched off. A new hit restarts the clock.
  const float left = 1.0f - static_cast<float>(time().time() - hit_shown_at_) / kHitFeedbackSeconds;
  if (left <= 0.0f) {
    if (hitTint) hitTint->enabled = false;
    if (hitIndicator) hitIndicator->set_active(false);
    hit_shown_at_ = -1.0;
    return;
  }
  if (hitTint) hitTint->colour.a = hitTintAlpha * left;
}

void PlayerScript::record_death() {
  if (record_) record_->AddDeath();
  // A killer that is gone or has no CombatRecord earns no kill and no feed line; the player's own
  // death is still counted and the text falls back to "You are out".
  CombatRecord* theirs = Killer ? Killer->get<CombatRecord>() : nullptr;
  if (theirs) theirs->AddKill();
  GameHandler* gh = GameHandler::Instance();
  // "<killer> Killed YOU" in the kill feed.
  if (gh && theirs) gh->showEnemyDyingMessage(theirs->DisplayName, std::string(names::kYou));
  if (gh) gh->PlayerHitOut(theirs ? theirs->DisplayName : std::string());
  if (outText) {
    outText->set_text(theirs ? theirs->DisplayName + " got you" : std::string("You are out"));
    outText->enabled = true;
  }
}

void PlayerScript::show_out_notes() {
  // Once the match is over its panel tells the rest.
  const GameHandler* gh = GameHandler::Instance();
  if (gh && gh->Matchend) {
    hide_out_notes();
    return;
  }
  // RespawnPlayer sets respawn_due_ to -1 when it finishes, so a negative value means no
  // countdown.
  if (!backInText || respawn_due_ < 0.0) return;
  const double left = respawn_due_ - time().time();
  // Rounds up, so 2.3 seconds left reads 3; the tiny subtraction stops a rounding error just above
  // 2 from reading 3 as well. The lower bound keeps 0 off the screen if the due time passes before
  // the routine resumes.
  const int seconds = std::clamp(static_cast<int>(std::ceil(left - 1e-6)), 1, static_cast<int>(kDeathViewSeconds));
  std::string text = "BACK IN " + std::to_string(seconds);
  if (backInText->text != text) backInText->set_text(std::move(text));
  backInText->enabled = true;
}

void PlayerScript::hide_out_notes() {
  if (outText) outText->enabled = false;
  if (backInText) backInText->enabled = false;
}

void PlayerScript::TakeDamage(float Damage) {
  Health -= Damage;
  // The bar moves by the share of MaxHealth lost: 10 damage out of 100 takes 0.1 off the fill.
  if (healthFiller && MaxHealth > 0.0f)
    healthFiller->set_fill_amount(healthFiller->fill_amount() - Damage / MaxHealth);
  // Health can keep falling below zero, so Die limits the sound to once per life.
  if (Health <= 0.0f && !Die) {
    Die = true;
    if (GameHandler* gh = GameHandler::Instance()) gh->LevelFailedSound();
  }
}

void PlayerScript::update() {
  if (rotating) {
    rotationTime += static_cast<float>(time().time()) * speed;
    if (_cam) {
      pb::Transform& t = _cam->transform();
      t.set_rotation(glm::slerp(t.rotation(), toRotation, std::min(rotationTime, 1.0f)));
    }
    if (rotationTime > 1.0f) rotating = false;
  }
  // Runs before the out notes, so a death recorded here shows its countdown in the same frame.
  checkHealth();
  ColourHealthBar(healthFiller.get(), Health);
  fade_hit_feedback();
  if (death_recorded_) show_out_notes();
}

void PlayerScript::checkHealth() {
  if (Health > 0.0f || death_handled_) return;
  const GameModes mode = GameManager::Instance().currentmode;
  GameHandler* gh = GameHandler::Instance();
  // Kept apart from death_handled_ because neither branch below may apply, for instance in FFA
  // once Matchend is set. This method then runs again next frame, and the flag stops the death and
  // kill from being counted twice.
  if (!death_recorded_) {
    death_recorded_ = true;
    record_death();
  }
  // Hit out: the gun is put down until a respawn takes it up again.
  if ((mode == GameModes::FFA || mode == GameModes::WAR) && gun) gun->set_enabled(false);
  if (mode == GameModes::FFA && gh && !gh->Matchend) {
    death_handled_ = true;
    start_routine(waitBeforeMatchEnd());
  } else if (mode == GameModes::WAR) {
    death_handled_ = true;
    set_shown(Player, false);
    set_shown(aimCursor.get(), false);
    stopCamMovement();
    AIManager* roster = AIManager::Instance();
    const int points = roster ? static_cast<int>(roster->spawnPoints.size()) : 0;
    if (points == 0)
      pb::log::error("PlayerScript on '" + object().name() +
                     "': the roster has no spawnPoints; respawning where the player fell");
    index = random().range(0, points);
    // Uses the same wait as RespawnPlayer, so the countdown and the respawn end together.
    respawn_due_ = time().time() + kDeathViewSeconds;
    start_routine(RespawnPlayer());
  }
}

void PlayerScript::rotaionPlayerDeath() {
  if (!_cam || !Killer) return;
  // The direction is taken once, so the camera turns to where the killer stood at this moment and
  // does not follow it.
  newDirection = Killer->transform().position() - _cam->transform().position();
  // A camera practically on top of the killer has no direction to normalise, so toRotation keeps
  // its earlier value.
  if (glm::dot(newDirection, newDirection) > 1e-12f)
    toRotation = glm::quatLookAtLH(glm::normalize(newDirection), glm::vec3(0, 1, 0));
  rotationTime = 0.0f;
  rotating = true;
}

pb::Routine PlayerScript::waitBeforeMatchEnd() {
  rotaionPlayerDeath();
  set_shown(Player, false);
  if (Killer) object().transform().look_at(Killer->transform().position());
  stopCamMovement();
  co_await pb::seconds(kDeathViewSeconds);
  ResetCamMovement();
  // Set before gamelose, so anything that call reads from the manager already sees the loss.
  GameManager::Instance().CurrentGameState = GameManager::GameState::GameLose;
  if (GameHandler* gh = GameHandler::Instance()) gh->gamelose();
  set_shown(Player, true);
}

pb::Routine PlayerScript::RespawnPlayer() {
  if (gun) {
    gun->bullets = GunScript::kMagazine;
    if (gun->bulletsText) gun->bulletsText->set_text(std::to_string(gun->bullets));
  }
  rotaionPlayerDeath();
  co_await pb::seconds(kDeathViewSeconds);
  // From here to the end nothing suspends, and that matters: the flags are cleared while Health is
  // still at or below zero, so a checkHealth run in between would record a second death.
  Die = false;
  death_handled_ = false;
  death_recorded_ = false;
  ResetCamMovement();
  AIManager* roster = AIManager::Instance();
  // With an empty spawnPoints no index passes this test, and the player comes back where it fell.
  if (roster && index >= 0 && index < static_cast<int>(roster->spawnPoints.size()))
    if (pb::Object* point = roster->spawnPoints[static_cast<std::size_t>(index)].get())
      object().transform().set_position_and_rotation(point->transform().position(),
                                                     point->transform().rotation());
  if (gun) gun->set_enabled(true);
  set_shown(Player, true);
  set_shown(aimCursor.get(), true);
  Health = kRespawnHealth;
  if (healthFiller) healthFiller->set_fill_amount(1.0f);
  set_shown(DeathCam.get(), false);
  respawn_due_ = -1.0;
  hide_out_notes();
}

void PlayerScript::stopCamMovement() { set_shown(PlayerMovement, false); }
void PlayerScript::ResetCamMovement() { set_shown(PlayerMovement, true); }
