#pragma once
// Internal to platform/physics: the state behind PhysicsWorld, shared by its sources (the bodies,
// the projectiles, the step and the queries each have a file of their own).
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include <LinearMath/btAabbUtil2.h>

#include "platform/core/Contact.h"
#include "platform/core/Object.h"
#include "platform/physics/BulletBody.h"
#include "platform/physics/BulletWorld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/StaticGrid.h"

namespace pb {
namespace detail {

struct ContactEvent {
  Collider* a = nullptr;
  Collider* b = nullptr;
  ObjectId object_a, object_b;
  std::uint32_t generation_a = 0, generation_b = 0;
  Contact contact_a;  // what a is told (other = b)
  Contact contact_b;
};

struct Touch {
  std::uint64_t key;
  int manifold;  // Bullet's manifold, or (from the manifold count on) a projectile's touch
};

// A moving body's bounds at its pose now, for the projectiles' tests.
struct MoverBounds {
  btVector3 lo, hi;
  Body* body;
};

// A projectile touching another body at the start of a step.
struct ProjectileTouch {
  Body* ball;
  Body* other;
  btVector3 point;   // on the other's surface
  btVector3 normal;  // from the other toward the ball
  btScalar separation;  // <= 0: touching, a contact; above: near, within Bullet's contact margin
};

inline std::uint32_t group_of(const Body& b) { return b.group; }
inline std::uint32_t mask_of(const Body& b) { return b.mask; }
inline bool is_mesh_body(const Body& b) {
  return b.body->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE;
}
inline bool bodies_meet(const Body& a, const Body& b) {
  return (group_of(a) & mask_of(b)) != 0 && (group_of(b) & mask_of(a)) != 0;
}

inline std::uint64_t pair_key(std::uint32_t a, std::uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(a) << 32) | b;
}

inline bool key_has(std::uint64_t key, std::uint32_t serial) {
  return static_cast<std::uint32_t>(key >> 32) == serial ||
         static_cast<std::uint32_t>(key & 0xFFFFFFFFu) == serial;
}

inline Collider* collider_of(const btCollisionObject* o) {
  return static_cast<Collider*>(o->getUserPointer());
}

// Whether `p` lies within the bounds lo..hi grown by `grow` on every side.
inline bool inside_grown(const btVector3& p, const btVector3& lo, const btVector3& hi, btScalar grow) {
  return p.x() >= lo.x() - grow && p.x() <= hi.x() + grow && p.y() >= lo.y() - grow &&
         p.y() <= hi.y() + grow && p.z() >= lo.z() - grow && p.z() <= hi.z() + grow;
}

// Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms, megabytes written
// once when the world is made; an arena has a few dozen pairs at once. Beyond the pools Bullet
// allocates through the engine's pool as well, so a busier scene only costs a little more.
inline btDefaultCollisionConstructionInfo collision_pools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}

}  // namespace detail

using namespace detail;  // a header of the library's own sources only

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config{collision_pools()};
  FilteringDispatcher dispatcher{&config};
  PairFilter pair_filter;
  SweepBroadphase broadphase;
  Solver solver;
  DynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};

  std::vector<Body*> bodies;  // every built body
  std::vector<Body*> live;    // bodies taking part in the simulation
  std::vector<Body*> movers;  // the live ones that are not static
  std::vector<Body*> projectiles;  // the movers that fly outside Bullet's step
  std::uint32_t next_serial = 1;
  std::array<std::uint32_t, 32> layer_masks = filled_masks();  // the layers each layer meets

  static std::array<std::uint32_t, 32> filled_masks() {
    std::array<std::uint32_t, 32> m;
    m.fill(kAllLayers);
    return m;
  }

  std::vector<std::uint64_t> previous_keys;  // sorted: pairs touching after the last step
  std::vector<Touch> touches;
  std::vector<ContactEvent> events;

  btSphereShape query_shape{1.0f};
  btCollisionObject query_object;

  // Queries are answered from the live bodies' own shapes, not through the broadphase: the arena's
  // static bodies from a list gathered once (again only when a static body comes, goes or moves),
  // the few moving ones from the live list.
  std::vector<Body*> statics;
  std::vector<StaticEntry> static_entries;  // the same bodies, their bounds side by side
  std::uint32_t static_groups = 0;          // the layers they are on
  StaticGrid grid;
  bool statics_dirty = true;
  std::vector<Body*> overlap_scratch;
  std::vector<const StaticEntry*> ray_scratch;
  std::vector<const Body*> ray_movers_scratch;

  // Projectiles: scratch of each step.
  std::vector<MoverBounds> mover_bounds;
  std::uint32_t projectile_groups = 0;  // the layers the projectiles are on
  std::vector<ProjectileTouch> projectile_touches;
  btSphereShape sweep_shape{1.0f};
  btCollisionObject sweep_object;

  void gather_statics() {
    if (!statics_dirty) return;
    statics.clear();
    for (Body* b : live)
      if (b->motion == Motion::Static) statics.push_back(b);
    std::sort(statics.begin(), statics.end(), [](const Body* x, const Body* y) { return x->serial < y->serial; });
    static_entries.clear();
    static_groups = 0;
    for (Body* b : statics) {
      static_groups |= b->group;
      const btBroadphaseProxy* proxy = b->body->getBroadphaseHandle();
      static_entries.push_back({proxy->m_aabbMin, proxy->m_aabbMax,
                                static_cast<std::uint32_t>(proxy->m_collisionFilterGroup), b});
    }
    grid.build(static_entries);
    statics_dirty = false;
  }

  const std::vector<StaticEntry>& static_bounds() {
    gather_statics();
    return static_entries;
  }

  // Room for a match's worth of bodies, pairs and contacts in the arrays that would otherwise grow
  // while it runs (see kRoomBodies).
  void make_room() {
    for (std::vector<Body*>* list : {&bodies, &live, &movers, &projectiles, &statics, &overlap_scratch})
      list->reserve(kRoomBodies);
    mover_bounds.reserve(kRoomBodies);
    projectile_touches.reserve(kRoomPairs);
    ray_scratch.reserve(kRoomBodies);
    ray_movers_scratch.reserve(kRoomBodies);
    static_entries.reserve(kRoomBodies);
    previous_keys.reserve(kRoomPairs);
    touches.reserve(kRoomPairs);
    events.reserve(kRoomPairs);
    // The pair cache sizes its hash table along with its pair array, which only grows when a pair
    // is added. Filling it once with pairs of stand-in proxies and emptying it again leaves both
    // big enough. Pairs are listed in the order they come whatever the table's size, so the
    // matches played are the same. (Done before the pair filter is set: the stand-ins pass the
    // default filter.)
    btOverlappingPairCache& pairs = *broadphase.getOverlappingPairCache();
    std::vector<btBroadphaseProxy> stand_ins(kRoomPairs + 1);
    for (std::size_t i = 0; i < stand_ins.size(); ++i) {
      stand_ins[i].m_uniqueId = -1 - static_cast<int>(i);  // apart from the broadphase's own ids
      stand_ins[i].m_collisionFilterGroup = 1;
      stand_ins[i].m_collisionFilterMask = -1;
    }
    for (std::size_t i = 1; i < stand_ins.size(); ++i) pairs.addOverlappingPair(&stand_ins[0], &stand_ins[i]);
    for (std::size_t i = stand_ins.size() - 1; i >= 1; --i)
      pairs.removeOverlappingPair(&stand_ins[0], &stand_ins[i], nullptr);
    // The broadphase's two trees make and drop nodes as bodies pass from one to the other, and
    // the most they hold at once can still grow late in a match: blocks for that many nodes are
    // made now, so growing reuses them instead of reaching the heap.
    std::vector<void*> nodes(kRoomTreeNodes);
    for (void*& n : nodes) n = btAlignedAlloc(sizeof(btDbvtNode), 16);
    for (void* n : nodes) btAlignedFree(n);
  }

  Impl() {
    make_room();
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&pair_filter);
    dynamics.setGravity(to_bt(gravity));
    // Static bodies only move when game code moves them; their bounds are refreshed then.
    dynamics.setForceUpdateAllAabbs(false);
    query_object.setCollisionShape(&query_shape);
    sweep_object.setCollisionShape(&sweep_shape);
    broadphase.movers = &movers;
    broadphase.statics = &static_entries;
    broadphase.grid = &grid;
  }

  void build(Collider& c, PhysicsWorld& owner);
  void destroy(Body& b);
  void apply_motion(Body& b);
  static bool wants_projectile(const Body& b);
  void set_projectile(Body& b, bool on);
  void gather_mover_bounds();
  void touch_projectiles(btScalar dt);
  void fly_projectiles(btScalar dt);
  bool projectile_touch(Body& ball, Body& other, ProjectileTouch& out);
  void sweep_projectile(const Body& ball, const Body& other, const btVector3& from,
                        const btVector3& delta, btScalar radius, btScalar& best_t);
  void go_live(Body& b);
  void park(Body& b);
  void teleport(Body& b, glm::vec3 position, glm::quat rotation, bool keep_velocity);
  // Bullet holds only the bodies it steps: live ones, projectiles aside. A body joins with its
  // pose and layers as they are (the broadphase finds its pairs at once) and leaves with its
  // pairs and contacts; the pooled balls and ragdolls waiting out of play cost Bullet nothing.
  void enter_bullet(Body& b) {
    if (b.in_bullet) return;
    dynamics.addRigidBody(b.body.get(), static_cast<int>(b.group), static_cast<int>(b.mask));
    b.in_bullet = true;
  }
  static void refresh_bounds(Body& b) {
    b.body->getCollisionShape()->getAabb(b.body->getWorldTransform(), b.lo, b.hi);
    const btVector3 room(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    b.lo -= room;
    b.hi += room;
  }
  // Whether Bullet's step has anything to do beyond the kinematic bodies' velocities: a dynamic
  // body awake, or one asleep that a kinematic body comes near (the step would wake it). Pairs
  // without a dynamic body are never made, so with neither the step would change nothing else.
  bool step_needed() const {
    const btVector3 near(kWakeReach, kWakeReach, kWakeReach);
    for (const Body* b : movers) {
      if (!b->in_bullet || b->motion != Motion::Dynamic) continue;
      if (b->body->isActive()) return true;
      for (const Body* k : movers)
        if (k->in_bullet && k->motion == Motion::Kinematic && bodies_meet(*b, *k) &&
            TestAabbAgainstAabb2(b->lo - near, b->hi + near, k->lo, k->hi))
          return true;
    }
    return false;
  }
  // Back to being stepped: kinematic bodies always are (they wake what they touch, and the step
  // refreshes their bounds), a dynamic one until it rests again.
  static void wake(Body& b) {
    btRigidBody& rb = *b.body;
    if (b.motion == Motion::Kinematic) {
      rb.forceActivationState(DISABLE_DEACTIVATION);
    } else if (b.motion == Motion::Dynamic && !b.projectile) {
      rb.forceActivationState(ACTIVE_TAG);
      rb.setDeactivationTime(0);
    }
  }
  void leave_bullet(Body& b) {
    if (!b.in_bullet) return;
    dynamics.removeRigidBody(b.body.get());
    b.in_bullet = false;
  }
  static bool still_touchable(Collider* c, ObjectId id, std::uint32_t generation) {
    Object* o = ObjectRegistry::lookup(id);
    return o && o->active_in_hierarchy() && c->is_live() && c->body_ && c->body_->live &&
           c->body_->generation == generation;
  }
  void fill_contact(Contact& out, const btPersistentManifold& m, bool receiver_is_body0,
                    Collider& other, const btRigidBody& self, const btRigidBody& other_body);
  void add_projectile_event(const ProjectileTouch& t);
};

}  // namespace pb
