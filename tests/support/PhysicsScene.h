#pragma once
// A test world with a physics world registered, and builders for the bodies tests use.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestWorld.h"

namespace test {

/// Keeps every contact its object is told of; `then` runs after each.
class ContactLog : public pb::Behaviour {
 public:
  std::vector<pb::Contact> contacts;
  std::function<void(const pb::Contact&)> then;
  void on_contact(const pb::Contact& c) override {
    contacts.push_back(c);
    if (then) then(c);
  }
  int count_with(const pb::Object* other) const {
    int n = 0;
    for (const auto& c : contacts) n += c.other == other;
    return n;
  }
};

class PhysicsScene {
 public:
  TestWorld world;
  pb::PhysicsWorld physics{world};

  /// A static box; `size` is the full edge lengths.
  pb::Object* box(const std::string& name, glm::vec3 position, glm::vec3 size, int layer = 0) {
    pb::Object* o = world.create_object(name);
    o->set_layer(layer);
    o->transform().set_position(position);
    o->add<pb::BoxCollider>(size);
    return o;
  }
  /// A kinematic upright capsule, as combatants use.
  pb::Object* capsule(const std::string& name, glm::vec3 position, float radius = 0.4f,
                      float height = 1.8f, int layer = 9) {
    pb::Object* o = world.create_object(name);
    o->set_layer(layer);
    o->transform().set_position(position);
    o->add<pb::Rigidbody>()->set_kinematic(true);
    o->add<pb::CapsuleCollider>(radius, height);
    return o;
  }
  /// A dynamic sphere flying at `velocity`, without gravity unless asked.
  pb::Object* ball(const std::string& name, glm::vec3 position, glm::vec3 velocity,
                   float radius = 0.1f, bool continuous = true, bool gravity = false) {
    pb::Object* o = world.create_object(name);
    o->transform().set_position(position);
    auto* rb = o->add<pb::Rigidbody>(0.05f);
    rb->set_use_gravity(gravity);
    rb->set_continuous(continuous);
    o->add<pb::SphereCollider>(radius);
    rb->set_velocity(velocity);
    return o;
  }
};

}  // namespace test
