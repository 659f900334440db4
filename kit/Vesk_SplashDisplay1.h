#pragma once
// A splash display object's behaviour; it has nothing to do of its own.
#include "platform/core/Behaviour.h"

class Vesk_SplashDisplay1 : public pb::Behaviour {
 public:
  void start() override {}
  void update() override {}
};
