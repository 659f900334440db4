#pragma once
// A bot's ragdoll: destroyed, with any splashes on it, 3 seconds of scaled time after the first
// time it is active. It is never handed back to its pool.
#include "platform/core/Behaviour.h"

class ragdollScript : public pb::Behaviour {
 public:
  static constexpr float kLifetime = 3.0f;  // seconds, scaled

  /// The first frame the ragdoll is active.
  void start() override;
};
