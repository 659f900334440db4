#pragma once
// The match scene's object pools: a stock of clones per tag, built at the first frame, kept idle
// and inactive in first-in-first-out queues and handed out placed and active. An empty queue
// clones a fresh object, so a pool never runs dry. Also carries the owner of the paintball being
// fired from the shooter to the ball (`owner1`).
//
// Tags in use: the ball colours "red", "blue", "green", "orange"; their splashes "redSplash",
// "blueSplash", "greenSplash", "orangeSplash"; and "raggdoll".
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "combat/PoolQueue.h"
#include "platform/core/Behaviour.h"
#include "platform/core/WorldLocal.h"
#include "platform/core/Handle.h"
#include "platform/core/Prefab.h"

namespace pb {
class Object;
class Transform;
}  // namespace pb

class ObjectPooling : public pb::Behaviour {
 public:
  struct Pool {
    std::string ptag;                        // unique within `pools`
    const pb::Prefab* template_ = nullptr;   // what the pool clones (`template` is a keyword)
    int size = 0;                            // clones made when the pools are built [Limit: >= 0]
  };

  /// Subtracted from the requested position when a ragdoll is placed (units).
  glm::vec3 RagDollOffset{0.0f};
  /// The pools to build, in order.
  std::vector<Pool> pools;
  /// Tag → idle objects of that pool; built at the first frame.
  std::map<std::string, PoolQueue, std::less<>> poolDictionary;
  /// The pool behaviour of the current scene; empty once it is destroyed.
  static pb::WorldLocal<pb::Handle<ObjectPooling>> instance;  // one per world
  /// Owner given with the latest spawnObject request.
  pb::Handle<pb::Object> owner1;

  /// Hands out an object of `poolTag` at the spawn point's position, its rotation left as it was;
  /// records `owner` in owner1 first, also when the tag has no pool. nullptr for an unknown tag.
  pb::Object* spawnObject(std::string_view poolTag, const pb::Transform& spawnpoint,
                          pb::Object* owner);
  /// As spawnObject, at the spawn point's position less RagDollOffset, with no owner.
  pb::Object* spawnObjectDoll(std::string_view poolTag, const pb::Transform& spawnpoint);
  /// As spawnObject, at `pos` with rotation `rot`, with no owner.
  pb::Object* spawnObjectsplashScreen(std::string_view poolTag, glm::vec3 pos, glm::quat rot);
  /// Appends `obj` to the queue of `poolingtag`, if that pool exists; its activation is left to
  /// the caller.
  void EnqueObject(std::string_view poolingtag, pb::Object* obj);
  /// Appends `obj` to the "raggdoll" queue (whatever `poolingtag` says) and deactivates it.
  void EnqueRaggdoll(std::string_view poolingtag, pb::Object* obj);

  void awake() override;
  /// Builds the pools: the first frame, after every scene object exists.
  void start() override;
  void on_destroy() override;

 private:
  pb::Object* take(std::string_view poolTag);
};
