#pragma once
// Components live on scene objects. Engine components (bodies, colliders, audio sources, agents)
// derive from Component; the game's behaviours derive from Behaviour.
#include <cstdint>

#include "platform/core/SmallAlloc.h"

namespace pb {

class Behaviour;
class Object;
class Transform;
class World;

class Component : public SmallAllocated {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  Object& object() const { return *object_; }
  Transform& transform() const;
  World& world() const;

  /// Once, the first time the object is active in the hierarchy (after a build finishes).
  virtual void awake() {}
  /// Each time the component goes live (object active in hierarchy and, for behaviours, enabled).
  virtual void on_enable() {}
  /// Each time it stops being live, and before on_destroy if it was live.
  virtual void on_disable() {}
  /// When its object is destroyed: after every component of the destroyed tree was disabled, and
  /// before any of its objects is freed.
  virtual void on_destroy() {}

  /// Live: its object is active in the hierarchy and, for behaviours, the behaviour is enabled.
  bool is_live() const { return live_; }
  /// This component as a behaviour, or nullptr; known once it is on an object.
  Behaviour* as_behaviour() const { return behaviour_; }
  /// Rank of this component's awake among all awakes in its world (creation order within a build).
  std::uint64_t awake_order() const { return awake_order_; }

 protected:
  virtual bool wants_enabled() const { return true; }

 private:
  friend class World;
  friend class Object;
  friend class Behaviour;
  Object* object_ = nullptr;
  Behaviour* behaviour_ = nullptr;  // this component as a behaviour, if it is one (set when added)
  bool awoken_ = false;
  bool live_ = false;
  std::uint64_t awake_order_ = 0;
};

}  // namespace pb
