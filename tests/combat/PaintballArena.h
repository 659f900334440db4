#pragma once
// A small arena with a physics world, the ball and splash pools of two colours, a shooter with a
// muzzle, and helpers to fire and to step until something is hit.
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "combat/ObjectPooling.h"
#include "combat/PBbehaviour.h"
#include "combat/splashScript.h"
#include "support/PhysicsScene.h"

namespace test {

class PaintballArena : public PhysicsScene {
 public:
  static pb::Prefab ball_prefab(const std::string& colour) {
    return {colour + "Ball",
            [colour](pb::Object& root) {
              auto* rb = root.add<pb::Rigidbody>(0.05f);
              rb->set_continuous(true);
              root.add<pb::SphereCollider>(0.1f);
              root.add<PBbehaviour>()->ptag = colour;
            },
            {0, -50, 0}, glm::quat(1, 0, 0, 0), "PB"};
  }
  /// Counts the splashes that are out (active).
  struct SplashCounter : pb::Behaviour {
    explicit SplashCounter(int& n) : count(n) {}
    int& count;
    void on_enable() override { ++count; }
    void on_disable() override { --count; }
  };
  pb::Prefab splash_prefab(const std::string& tag) {
    return {tag,
            [this](pb::Object& root) {
              root.add<splashScript>();
              root.add<SplashCounter>(active_splashes);
            },
            {0, -60, 0}, glm::quat(1, 0, 0, 0), tag};
  }

  int active_splashes = 0;
  pb::Prefab red = ball_prefab("red");
  pb::Prefab blue = ball_prefab("blue");
  pb::Prefab red_splash = splash_prefab("redSplash");
  pb::Prefab blue_splash = splash_prefab("blueSplash");
  ObjectPooling* pools = nullptr;
  pb::Object* shooter = nullptr;
  pb::Object* muzzle = nullptr;

  explicit PaintballArena(int stock = 2) {
    pools = world.create_object("pools")->add<ObjectPooling>();
    pools->pools = {{"red", &red, stock},
                    {"blue", &blue, stock},
                    {"redSplash", &red_splash, stock},
                    {"blueSplash", &blue_splash, stock}};
    shooter = world.create_object("shooter");
    muzzle = world.create_object("muzzle", &shooter->transform());
    world.frames(1);  // the pools are built
  }

  /// Takes a ball of `colour` from the pools at `from` and launches it toward `at`.
  PBbehaviour* fire(const std::string& colour, glm::vec3 from, glm::vec3 at, float force = 1000,
                    int dmg = 10) {
    muzzle->transform().set_position(from);
    muzzle->transform().look_at(at);
    pb::Object* ball = pools->spawnObject(colour, muzzle->transform(), shooter);
    auto* pb_ball = ball->get<PBbehaviour>();
    pb_ball->Shoot(muzzle->transform(), force, dmg);
    return pb_ball;
  }

  /// Steps frames until `log` has been told of a contact; false if none came within `seconds`.
  bool frames_until_contact(const ContactLog& log, double seconds = 2.0) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      world.frames(1);
      if (!log.contacts.empty()) return true;
    }
    return false;
  }
};

}  // namespace test
