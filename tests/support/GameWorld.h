#pragma once
// A test world with the systems the game scenes need (physics, navigation, input), the game's
// scenes registered, and a fresh session, save folder and recording advertising service.
#include "match/MatchFixture.h"
#include "platform/input/Input.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "scenes/SceneList.h"

namespace test {

class GameWorldFixture : public MatchFixture {
 protected:
  GameWorldFixture() { scenes::register_all(world); }

  pb::PhysicsWorld physics{world};
  pb::Input input{world};
  pb::NavigationSystem navigation{world, nullptr};
};

}  // namespace test
