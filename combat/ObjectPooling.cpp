/*
 * Lends out objects from one queue of inactive clones per tag. awake registers the component for
 * its world, start fills poolDictionary, and the three spawn methods share take, which activates
 * an object before they place it. The borrower gives it back through EnqueObject or EnqueRaggdoll,
 * and a later take can then issue it again. Until start has run the dictionary is empty, so
 * requests return nullptr.
 */
#include "combat/ObjectPooling.h"

#include <set>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "match/SceneTags.h"

pb::WorldLocal<pb::Handle<ObjectPooling>> ObjectPooling::instance;

void ObjectPooling::awake() { instance.in(world()) = this; }

void ObjectPooling::on_destroy() {
  // Clears the entry only if it still points here, so destroying an old pool cannot unregister one
  // that has since taken its place.
  if (pb::Handle<ObjectPooling>& own = instance.in(world()); own == this) own.reset();
}

void ObjectPooling::start() {
  poolDictionary.clear();
  // Every tag seen so far, built or not: a pool left unbuilt (no template) still owns its tag.
  std::set<std::string, std::less<>> seen;
  for (std::size_t i = 0; i < pools.size(); ++i) {
    const Pool& pool = pools[i];
    const std::string where =
        "ObjectPooling '" + object().name() + "': pools[" + std::to_string(i) + "] ('" + pool.ptag + "')";
    // insert reports false for a tag already present. With red, blue, red, green, the first two
    // pools are built and green is not.
    if (!seen.insert(pool.ptag).second) {
      pb::log::error(where + " repeats a tag; this pool and the ones after it are not built");
      return;
    }
    if (!pool.template_) {
      pb::log::error(where + " has no template; the pool is not built");
      continue;
    }
    int size = pool.size;
    if (size < 0) {
      pb::log::error(where + " has a negative size (" + std::to_string(size) + "); it starts empty");
      size = 0;
    }
    PoolQueue queue;
    for (int n = 0; n < size; ++n) {
      pb::Object* clone = world().instantiate(*pool.template_);
      clone->set_active(false);
      queue.push_back(clone);
    }
    // A pool of size 0 is entered as well, since take refuses tags without a queue but clones on
    // demand for an empty one.
    poolDictionary.emplace(pool.ptag, std::move(queue));
  }
}

pb::Object* ObjectPooling::take(std::string_view poolTag) {
  const auto it = poolDictionary.find(poolTag);
  if (it == poolDictionary.end()) return nullptr;
  pb::Object* obj = nullptr;
  // An entry reads as empty if its object was destroyed while idle; it is passed over.
  while (!obj && !it->second.empty()) obj = it->second.pop_front().get();
  if (!obj) {
    // The first pool of the tag is the one that was built (a repeat stops the building).
    for (const Pool& pool : pools) {
      if (pool.ptag != poolTag) continue;
      if (pool.template_) obj = world().instantiate(*pool.template_);  // queued when handed back
      break;
    }
  }
  if (obj) obj->set_active(true);
  return obj;
}

pb::Object* ObjectPooling::spawnObject(std::string_view poolTag, const pb::Transform& spawnpoint,
                                       pb::Object* owner) {
  // Holds just the latest request, so it must be read before another spawnObject call overwrites
  // it.
  owner1 = owner;
  pb::Object* obj = take(poolTag);
  if (obj) obj->transform().set_position(spawnpoint.position());
  return obj;
}

pb::Object* ObjectPooling::spawnObjectDoll(std::string_view poolTag,
                                           const pb::Transform& spawnpoint) {
  pb::Object* obj = take(poolTag);
  // With an offset of (0, 1, 0), a spawn point at height 1.5 places the doll at 0.5.
  if (obj) obj->transform().set_position(spawnpoint.position() - RagDollOffset);
  return obj;
}

pb::Object* ObjectPooling::spawnObjectsplashScreen(std::string_view poolTag, glm::vec3 pos,
                                                   glm::quat rot) {
  pb::Object* obj = take(poolTag);
  if (obj) obj->transform().set_position_and_rotation(pos, rot);
  return obj;
}

void ObjectPooling::EnqueObject(std::string_view poolingtag, pb::Object* obj) {
  const auto it = poolDictionary.find(poolingtag);
  // The caller should return an object once per loan, as nothing here looks for one already
  // queued. An unknown tag leaves the object unqueued.
  if (it != poolDictionary.end()) it->second.push_back(obj);
}

void ObjectPooling::EnqueRaggdoll(std::string_view /*poolingtag*/, pb::Object* obj) {
  const auto it = poolDictionary.find(tags::kRagdoll);
  // On this early return the object is neither queued nor deactivated.
  if (it == poolDictionary.end() || !obj) return;
  it->second.push_back(obj);
  obj->set_active(false);
}
