#pragma once
// A test world with the systems the game scenes need (physics, navigation, input), the game's
// scenes registered, and a fresh session, save folder and recording advertising service.
#include "match/MatchFixture.h"
#include "platform/input/Input.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Widgets.h"
#include "scenes/SceneList.h"

namespace test {

class GameWorldFixture : public MatchFixture {
 protected:
  GameWorldFixture() { scenes::register_all(world); }

  /// Clicks the shown, clickable button on the object `name` and runs a frame; a failure names
  /// the scene when there is none.
  void click(const std::string& name) {
    for (pb::Object* o : world.objects())
      if (o && o->name() == name && o->active_in_hierarchy())
        if (pb::Button* b = o->get<pb::Button>(); b && b->can_click()) {
          b->click();
          world.frames(1);
          return;
        }
    ADD_FAILURE() << "no button " << name << " in " << world.scene_name();
  }

  pb::PhysicsWorld physics{world};
  pb::Input input{world};
  pb::NavigationSystem navigation{world, nullptr};
};

}  // namespace test
