#pragma once
// A paint splash: shows for 2 seconds of scaled time from the first time it is active, then its
// object is destroyed. Pooled splashes are therefore used once.
#include "platform/core/Behaviour.h"

class splashScript : public pb::Behaviour {
 public:
  static constexpr float kLifetime = 2.0f;  // seconds, scaled

  /// Detaches the splash and hands it back to the pool named by its own tag.
  void EnqueCall();

  /// The first frame the splash is active.
  void start() override;
};
