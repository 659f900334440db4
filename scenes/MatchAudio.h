#pragma once
// The sounds of play that no single behaviour owns: hits heard where they land, footsteps, the
// tick of the last ten seconds and the stings when the match is won or lost. World sounds play on
// a small ring of spatial sources (placed round the listener on the player's camera); the rest on
// one plain source. All of them are effects, so the effects volume applies. It only listens to
// the match and never changes it.
#include <array>
#include <cstdint>
#include <memory>

#include <glm/vec3.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace pb {
class AudioSource;
class Object;
}  // namespace pb

namespace scenes {

class MatchAudio : public pb::Behaviour {
 public:
  using Clip = std::shared_ptr<const pb::AudioClip>;
  static constexpr std::size_t kVoices = 8;
  static constexpr int kTickFrom = 10;          // seconds left
  static constexpr float kStrideLength = 1.7f;  // units between the player's footsteps

  /// The player, whose own footsteps are heard as it walks.
  pb::Handle<pb::Object> player;

  /// The match's sounds, or nullptr when the scene has none; `cache` keeps the answer.
  static MatchAudio* Of(pb::World& world, pb::Handle<MatchAudio>& cache);

  /// Plays `clip` from `at` in the world.
  void PlayAt(const Clip& clip, glm::vec3 at, float volume = 1.0f);
  /// Plays `clip` as heard by the player itself.
  void Play(const Clip& clip, float volume = 1.0f);

  void awake() override;
  void update() override;

 private:
  std::array<pb::AudioSource*, kVoices> voices_{};
  std::size_t next_voice_ = 0;
  pb::AudioSource* near_ = nullptr;     // the player's own sounds
  pb::AudioSource* cue_ = nullptr;      // ticks and stings
  int last_tick_ = -1;
  int result_ = 0;                      // GameHandler::MatchResult seen last
  glm::vec3 last_step_at_{0.0f};
  bool has_step_ = false;
  float walked_ = 0.0f;
};

}  // namespace scenes
