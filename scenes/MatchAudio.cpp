/*
 * Makes sound by watching the match: each frame update() compares the clock, the result and the
 * player's position with what it remembered, and plays a clip on a change. Other code asks for
 * sounds through PlayAt and Play. The sources come from awake(), which has to run first.
 */
#include "scenes/MatchAudio.h"

#include <cmath>

#include "scenes/GameSounds.h"
#include "match/GameHandler.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace scenes {

// Searches only while the handle is empty, so a scene without sounds is searched again on each
// call.
MatchAudio* MatchAudio::Of(pb::World& world, pb::Handle<MatchAudio>& cache) {
  if (!cache) cache = world.find_object_of_type<MatchAudio>();
  return cache.get();
}

void MatchAudio::awake() {
  for (pb::AudioSource*& v : voices_) {
    pb::Object* o = world().create_object("Voice", &transform());
    v = o->add<pb::AudioSource>();
    v->spatial = true;
  }
  near_ = world().create_object("Near", &transform())->add<pb::AudioSource>();
  cue_ = world().create_object("Cue", &transform())->add<pb::AudioSource>();
}

void MatchAudio::PlayAt(const Clip& clip, glm::vec3 at, float volume) {
  if (!clip) return;
  pb::AudioSource* v = voices_[next_voice_];
  // Voices are taken in turn, busy or not: the ninth sound reuses the first voice.
  next_voice_ = (next_voice_ + 1) % kVoices;
  v->object().transform().set_position(at);
  v->set_clip(clip);
  v->set_volume(volume);
  v->play();
}

void MatchAudio::Play(const Clip& clip, float volume) {
  if (!clip || !near_) return;
  near_->set_clip(clip);
  near_->set_volume(volume);
  near_->play();
}

void MatchAudio::update() {
  const GameSounds& bank = GameSounds::Shared();
  if (GameHandler* rules = GameHandler::Instance()) {
    // One tick a second over the last ten, then a sting for the verdict.
    if (rules->StartMatch && !rules->Matchend && rules->MatchTimeSec <= kTickFrom && rules->MatchTimeSec > 0 &&
        rules->MatchTimeSec != last_tick_) {
      // Many frames share one second; remembering it makes each tick sound once.
      last_tick_ = rules->MatchTimeSec;
      cue_->set_clip(bank.TimerTick);
      cue_->set_volume(0.8f);
      cue_->play();
    }
    const int result = static_cast<int>(rules->Result);
    if (result != result_) {
      result_ = result;
      if (rules->Result != GameHandler::MatchResult::None) {
        cue_->set_clip(rules->Result == GameHandler::MatchResult::Won ? bank.MatchWon : bank.MatchLost);
        cue_->set_volume(0.9f);
        cue_->play();
      }
    }
  }

  // The player's footsteps: a step for every stride walked on the ground.
  pb::Object* p = player.get();
  const float dt = time().delta_time();
  if (!p || !p->active_in_hierarchy() || dt <= 0.0f) {
    // After a break the next position is only a new start, not a distance walked.
    has_step_ = false;
    return;
  }
  const glm::vec3 at = p->transform().position();
  if (has_step_) {
    const glm::vec3 d = at - last_step_at_;
    // Height is left out, so falling adds no steps.
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    // Teleports (a respawn) are not walking.
    if (flat < 1.0f) walked_ += flat;
    if (walked_ >= kStrideLength) {
      walked_ = 0.0f;
      Play(bank.Footstep, 0.45f);
    }
  }
  last_step_at_ = at;
  has_step_ = true;
}

}  // namespace scenes
