#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btAabbUtil2.h>
#include <glm/geometric.hpp>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/physics/BulletBody.h"
#include "platform/physics/BulletPool.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereQueries.h"

namespace pb {

using detail::Body;
using detail::Motion;
using detail::to_bt;
using detail::to_glm;

namespace {

constexpr float kDefaultMargin = 0.04f;
// Continuous collision: a body is swept when it moves more than this share of its smallest half
// extent in one step. The swept sphere is a little smaller than the body, so a swept body stops
// just inside what it hits and the next step sees a real (distance <= 0) contact.
constexpr float kCcdThresholdShare = 0.5f;
constexpr float kCcdSweptShare = 0.8f;

// Room made once, when the world is made, so that a running match never grows an array: bodies
// (a match has about 200: arena, pooled paintballs, combatants, ragdolls), pairs of overlapping
// bounds, contact manifolds and solver rows. Beyond these the arrays grow as before.
constexpr int kRoomBodies = 1024;
constexpr int kRoomPairs = 1024;
constexpr int kRoomManifolds = 512;
constexpr int kRoomContacts = 1024;
constexpr int kRoomTreeNodes = 512;
// A dynamic body that has rested this long (seconds) sleeps: Bullet leaves it, and its pairs with
// sleeping or static bodies, out of the step until something moves it. A downed figure settles
// within a second of toppling and lies still for the rest of its short life.
constexpr btScalar kSleepAfter = 0.5f;
// Below these speeds (units/s, radians/s) a body counts as resting. Bullet's own are far higher: a
// body standing on end and only starting to topple would fall asleep leaning.
constexpr btScalar kRestingSpeed = 0.05f;
constexpr btScalar kRestingSpin = 0.05f;
// A kinematic body this near (units) to a sleeping one's bounds has the step run, so it can wake it.
constexpr btScalar kWakeReach = 0.1f;

bool layers_meet(const btCollisionObject* a, const btCollisionObject* b) {
  const btBroadphaseProxy* pa = a->getBroadphaseHandle();
  const btBroadphaseProxy* pb = b->getBroadphaseHandle();
  return (pa->m_collisionFilterGroup & pb->m_collisionFilterMask) != 0 &&
         (pb->m_collisionFilterGroup & pa->m_collisionFilterMask) != 0;
}

// Decides which overlapping bounds become broadphase pairs: bodies whose layers meet, except where
// neither is dynamic: such pairs never touch (stacked walls would otherwise give a pair for every
// two overlapping boxes, all kept and walked every step, and each combatant walking the arena
// would make and drop pairs with the walls it passes). A body that turns dynamic looks for its
// pairs afresh (apply_motion).
class PairFilter final : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0 ||
        (b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0)
      return false;
    const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    return !(oa->isStaticOrKinematicObject() && ob->isStaticOrKinematicObject());
  }
};

// Decides, every step, which broadphase pairs are worked on. Pairs where neither side is dynamic
// never touch (a kinematic combatant against the floor, a ball still held at the muzzle against a
// wall); the pair filter above keeps most of them from forming at all.
class FilteringDispatcher final : public btCollisionDispatcher {
 public:
  explicit FilteringDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
    m_manifoldsPtr.reserve(kRoomManifolds);
  }
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    if (!layers_meet(a, b)) return false;
    return btCollisionDispatcher::needsCollision(a, b);
  }
  bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override {
    return layers_meet(a, b) && btCollisionDispatcher::needsResponse(a, b);
  }
};

glm::vec3 world_scale(const Transform& t) {
  glm::vec3 s = t.local_scale();
  for (const Transform* p = t.parent(); p; p = p->parent()) s *= p->local_scale();
  return glm::abs(s);
}

std::uint64_t pair_key(std::uint32_t a, std::uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(a) << 32) | b;
}

bool key_has(std::uint64_t key, std::uint32_t serial) {
  return static_cast<std::uint32_t>(key >> 32) == serial ||
         static_cast<std::uint32_t>(key & 0xFFFFFFFFu) == serial;
}

Collider* collider_of(const btCollisionObject* o) {
  return static_cast<Collider*>(o->getUserPointer());
}

// True when `point` (world) lies inside or on the collision object's convex shape.
bool shape_contains(const btCollisionObject& o, const btVector3& point) {
  const btVector3 local = o.getWorldTransform().invXform(point);
  const btCollisionShape* s = o.getCollisionShape();
  constexpr btScalar eps = 1e-4f;
  switch (s->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
      return btFabs(local.x()) <= h.x() + eps && btFabs(local.y()) <= h.y() + eps &&
             btFabs(local.z()) <= h.z() + eps;
    }
    case SPHERE_SHAPE_PROXYTYPE:
      return local.length() <= static_cast<const btSphereShape*>(s)->getRadius() + eps;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* c = static_cast<const btCapsuleShape*>(s);
      const btScalar y = btClamped(local.y(), -c->getHalfHeight(), c->getHalfHeight());
      return (local - btVector3(0, y, 0)).length() <= c->getRadius() + eps;
    }
    default:
      return false;  // triangle meshes have no inside
  }
}

// Bullet's predictive contacts sweep every fast body a second time each step to slow it before it
// touches; the sweep in the integration step already stops a continuous body at what it hits, and
// its contact is reported on the next step, so they are left out.
//
// Bodies out of play leave Bullet's world; the loops below still skip bodies whose activation
// state is DISABLE_SIMULATION, as Bullet's own would not. Each loop treats bodies one at a time.
// Hands islands to the solver as Bullet's own callback does (batched until the batch holds more
// than the solver's minimum of manifolds), except islands without a single manifold: a ball in
// flight touches nothing, and for such a body the solver would only add its external force and
// torque impulses (and the gyroscopic term) to its velocities. That is done here with the very
// same expressions, so the velocities come out the same to the bit.
class ContactIslands final : public btSimulationIslandManager::IslandCallback {
 public:
  btContactSolverInfo* info = nullptr;
  btConstraintSolver* solver = nullptr;
  btDispatcher* dispatcher = nullptr;
  btIDebugDraw* debug = nullptr;

  void processIsland(btCollisionObject** bodies, int body_count, btPersistentManifold** manifolds,
                     int manifold_count, int island) override {
    if (island < 0) {
      solver->solveGroup(bodies, body_count, manifolds, manifold_count, nullptr, 0, *info, debug, dispatcher);
      return;
    }
    if (manifold_count == 0) {
      for (int i = 0; i < body_count; ++i) fly_free(bodies[i]);
      return;
    }
    if (info->m_minimumSolverBatchSize <= 1) {
      solver->solveGroup(bodies, body_count, manifolds, manifold_count, nullptr, 0, *info, debug, dispatcher);
      return;
    }
    for (int i = 0; i < body_count; ++i) batch_bodies_.push_back(bodies[i]);
    for (int i = 0; i < manifold_count; ++i) batch_manifolds_.push_back(manifolds[i]);
    if (batch_manifolds_.size() > info->m_minimumSolverBatchSize) solve_batch();
  }

  void solve_batch() {
    if (batch_bodies_.size() > 0 || batch_manifolds_.size() > 0)
      solver->solveGroup(batch_bodies_.size() ? &batch_bodies_[0] : nullptr, batch_bodies_.size(),
                         batch_manifolds_.size() ? &batch_manifolds_[0] : nullptr, batch_manifolds_.size(),
                         nullptr, 0, *info, debug, dispatcher);
    batch_bodies_.resize(0);
    batch_manifolds_.resize(0);
  }

 private:
  void fly_free(btCollisionObject* object) const {
    btRigidBody* body = btRigidBody::upcast(object);
    if (!body) return;
    const btScalar dt = info->m_timeStep;
    const btVector3 zero(0, 0, 0);
    if (body->getInvMass() == 0) {  // the solver leaves such bodies' velocities as they are
      body->setLinearVelocity(body->getLinearVelocity() + zero + zero);
      body->setAngularVelocity(body->getAngularVelocity() + zero + zero);
      body->setCompanionId(-1);
      return;
    }
    const btVector3 force = body->getTotalForce() * body->getInvMass() * dt;
    btVector3 torque = body->getTotalTorque() * body->getInvInertiaTensorWorld() * dt;
    if (body->getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT)
      torque -= body->computeGyroscopicForceExplicit(info->m_maxGyroscopicForce) * body->getInvInertiaTensorWorld() * dt;
    if (body->getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD)
      torque += body->computeGyroscopicImpulseImplicit_World(dt);
    if (body->getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY)
      torque += body->computeGyroscopicImpulseImplicit_Body(dt);
    body->setLinearVelocity(body->getLinearVelocity() + zero + force);
    body->setAngularVelocity(body->getAngularVelocity() + zero + torque);
    body->setCompanionId(-1);
  }

 public:
  void reserve(int bodies, int manifolds) {
    batch_bodies_.reserve(bodies);
    batch_manifolds_.reserve(manifolds);
  }

 private:
  btAlignedObjectArray<btCollisionObject*> batch_bodies_;
  btAlignedObjectArray<btPersistentManifold*> batch_manifolds_;
};

// Bullet's solver, with room for its per-step pools made up front.
class Solver final : public btSequentialImpulseConstraintSolver {
 public:
  Solver() {
    m_tmpSolverBodyPool.reserve(kRoomBodies + 1);
    m_tmpSolverContactConstraintPool.reserve(kRoomContacts);
    m_tmpSolverContactFrictionConstraintPool.reserve(2 * kRoomContacts);
    m_tmpSolverContactRollingFrictionConstraintPool.reserve(kRoomContacts);
    m_orderTmpConstraintPool.reserve(kRoomContacts);
    m_orderFrictionConstraintPool.reserve(2 * kRoomContacts);
  }
};

class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* config)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
    m_collisionObjects.reserve(kRoomBodies);
    m_nonStaticRigidBodies.reserve(kRoomBodies);
    // The island search sizes its union-find to the body count, exactly, every step.
    m_islandManager->getUnionFind().allocate(kRoomBodies);
    islands_.reserve(kRoomBodies, kRoomManifolds);
  }
  void createPredictiveContacts(btScalar) override {}

  void solveConstraints(btContactSolverInfo& info) override {
    if (getNumConstraints() > 0) {  // joints are never made here; keep Bullet's way if they are
      btDiscreteDynamicsWorld::solveConstraints(info);
      return;
    }
    islands_.info = &info;
    islands_.solver = m_constraintSolver;
    islands_.dispatcher = getCollisionWorld()->getDispatcher();
    islands_.debug = getDebugDrawer();
    m_constraintSolver->prepareSolve(getCollisionWorld()->getNumCollisionObjects(),
                                     getCollisionWorld()->getDispatcher()->getNumManifolds());
    m_islandManager->buildAndProcessIslands(getCollisionWorld()->getDispatcher(), getCollisionWorld(), &islands_);
    islands_.solve_batch();
    m_constraintSolver->allSolved(info, m_debugDrawer);
  }

  void predictUnconstraintMotion(btScalar dt) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->getActivationState() == DISABLE_SIMULATION || body->isStaticOrKinematicObject())
        continue;
      body->applyDamping(dt);
      body->predictIntegratedTransform(dt, body->getInterpolationWorldTransform());
    }
  }
  void saveKinematicState(btScalar dt) override {
    // Every object, as Bullet does: a body may have become kinematic after it joined.
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
      btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
      if (!body) continue;
      const int state = body->getActivationState();
      if (state != ISLAND_SLEEPING && state != DISABLE_SIMULATION && body->isKinematicObject())
        body->saveKinematicState(dt);
    }
  }
  void updateActivationState(btScalar dt) override {
    // Kinematic bodies never sleep (DISABLE_DEACTIVATION); parked ones cannot change state. A
    // dynamic body sleeps once it has rested (below kRestingSpeed and kRestingSpin) for kSleepAfter.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      const int state = body->getActivationState();
      if (state == DISABLE_SIMULATION || state == DISABLE_DEACTIVATION) continue;
      body->updateDeactivation(dt);
      const int now = body->getActivationState();
      if (now == ISLAND_SLEEPING || now == WANTS_DEACTIVATION || body->getDeactivationTime() > kSleepAfter) {
        if (body->isStaticOrKinematicObject()) {
          body->setActivationState(ISLAND_SLEEPING);
        } else {
          if (body->getActivationState() == ACTIVE_TAG) body->setActivationState(WANTS_DEACTIVATION);
          if (body->getActivationState() == ISLAND_SLEEPING) {
            body->setAngularVelocity(btVector3(0, 0, 0));
            body->setLinearVelocity(btVector3(0, 0, 0));
          }
        }
      } else {
        body->setActivationState(ACTIVE_TAG);
      }
    }
  }

 private:
  ContactIslands islands_;
};

// The broadphase's ray test serves one caller here: the swept sphere of continuous collision,
// once for each fast body each step (paintballs fly outside Bullet's step, so only another
// continuous body would ask). The live bodies are a few dozen, so they are tried directly, each
// whose bounds the sweep passes through, with Bullet's own per-object test behind the callback.
// Any body the sweep can touch is among them, so the hits found are the same.
// A static body's bounds as the broadphase has them, kept side by side for quick tests.
struct StaticEntry {
  btVector3 lo, hi;
  std::uint32_t group;  // its layer bit
  Body* body;
};

// A segment from `from` by `delta`, set up once for many bounds tests.
struct Segment {
  btVector3 from;
  btScalar inverse[3];
  bool flat[3];  // no extent along this axis
  Segment(const btVector3& origin, const btVector3& delta) : from(origin) {
    for (int i = 0; i < 3; ++i) {
      flat[i] = btFabs(delta[i]) < SIMD_EPSILON;
      inverse[i] = flat[i] ? 0 : 1 / delta[i];
    }
  }
  bool meets(const btVector3& lo, const btVector3& hi) const {
    btScalar enter = 0, leave = 1;
    for (int i = 0; i < 3; ++i) {
      if (flat[i]) {
        if (from[i] < lo[i] || from[i] > hi[i]) return false;
        continue;
      }
      btScalar t0 = (lo[i] - from[i]) * inverse[i];
      btScalar t1 = (hi[i] - from[i]) * inverse[i];
      if (t0 > t1) std::swap(t0, t1);
      enter = std::max(enter, t0);
      leave = std::min(leave, t1);
      if (enter > leave) return false;
    }
    return true;
  }
};

// The static bodies on a grid over the ground plane (x, z): a ray visits the cells it crosses in
// order and stops once the nearest hit so far lies before the next cell, so it tries the few
// bodies along its way rather than all of them.
class StaticGrid {
 public:
  /// Each entry is listed in every cell its bounds, grown by this much, touch: a walk also finds
  /// the bodies within this distance of the segment (for swept shapes up to this size).
  static constexpr btScalar kMargin = 0.25f;

  void build(const std::vector<StaticEntry>& entries) {
    entries_ = &entries;
    stamps_.assign(entries.size(), 0);
    stamp_ = 0;
    cols_ = rows_ = 0;
    if (entries.empty()) return;
    lo_x_ = hi_x_ = entries[0].lo.x();
    lo_z_ = hi_z_ = entries[0].lo.z();
    for (const StaticEntry& e : entries) {
      lo_x_ = std::min(lo_x_, e.lo.x() - kMargin);
      lo_z_ = std::min(lo_z_, e.lo.z() - kMargin);
      hi_x_ = std::max(hi_x_, e.hi.x() + kMargin);
      hi_z_ = std::max(hi_z_, e.hi.z() + kMargin);
    }
    constexpr int kMaxCells = 48;
    cell_ = std::max({(hi_x_ - lo_x_) / kMaxCells, (hi_z_ - lo_z_) / kMaxCells, btScalar(1)});
    cols_ = std::max(1, static_cast<int>(std::ceil((hi_x_ - lo_x_) / cell_)));
    rows_ = std::max(1, static_cast<int>(std::ceil((hi_z_ - lo_z_) / cell_)));
    starts_.assign(static_cast<std::size_t>(cols_ * rows_) + 1, 0);
    // Entries over a large share of the grid (the floor, the long outer walls) would sit in most
    // cells and be skipped as already visited cell after cell: every walk visits them first.
    big_.clear();
    const auto is_big = [&](const StaticEntry& e) {
      const int span_c = col(e.hi.x() + kMargin) - col(e.lo.x() - kMargin) + 1;
      const int span_r = row(e.hi.z() + kMargin) - row(e.lo.z() - kMargin) + 1;
      return span_c * span_r > kBigCells;
    };
    for (std::uint32_t i = 0; i < entries.size(); ++i)
      if (is_big(entries[i])) big_.push_back(i);
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<std::uint32_t>& fill = fill_;  // kept: rebuilt whenever a static body comes or goes
      fill.assign(starts_.begin(), starts_.end() - 1);
      if (pass == 1) items_.assign(starts_.back(), 0);
      for (std::uint32_t i = 0; i < entries.size(); ++i) {
        const StaticEntry& e = entries[i];
        if (is_big(e)) continue;
        for (int r = row(e.lo.z() - kMargin); r <= row(e.hi.z() + kMargin); ++r)
          for (int c = col(e.lo.x() - kMargin); c <= col(e.hi.x() + kMargin); ++c) {
            const auto cell = static_cast<std::size_t>(r * cols_ + c);
            if (pass == 0) ++starts_[cell + 1];
            else items_[fill[cell]++] = i;
          }
      }
      if (pass == 0)
        for (std::size_t k = 1; k < starts_.size(); ++k) starts_[k] += starts_[k - 1];
    }
  }

  // Calls visit(entry) once for each entry in a cell the segment from + t * delta (t in [0, 1])
  // crosses: the entries over much of the grid first, then cell by cell in order; `nearest()`
  // gives the share of the segment within which a hit has been found, and cells entered beyond it
  // are not visited.
  template <class Visit, class Nearest>
  void walk(const btVector3& from, const btVector3& delta, Visit visit, Nearest nearest) {
    if (cols_ == 0) return;
    if (++stamp_ == 0) {
      std::fill(stamps_.begin(), stamps_.end(), 0);
      stamp_ = 1;
    }
    // The part of the segment over the grid.
    btScalar t0 = 0, t1 = 1;
    const btScalar o[2] = {from.x(), from.z()}, d[2] = {delta.x(), delta.z()};
    const btScalar lo[2] = {lo_x_, lo_z_}, hi[2] = {hi_x_, hi_z_};
    for (int a = 0; a < 2; ++a) {
      if (btFabs(d[a]) < SIMD_EPSILON) {
        if (o[a] < lo[a] || o[a] > hi[a]) return;
        continue;
      }
      btScalar e0 = (lo[a] - o[a]) / d[a], e1 = (hi[a] - o[a]) / d[a];
      if (e0 > e1) std::swap(e0, e1);
      t0 = std::max(t0, e0);
      t1 = std::min(t1, e1);
      if (t0 > t1) return;
    }
    for (const std::uint32_t i : big_) visit((*entries_)[i]);
    int c = col(o[0] + d[0] * t0), r = row(o[1] + d[1] * t0);
    const int step_c = d[0] > 0 ? 1 : -1, step_r = d[1] > 0 ? 1 : -1;
    const btScalar inf = std::numeric_limits<btScalar>::infinity();
    // t at which the segment crosses the next column and row boundary, and the t between them.
    const auto next_edge = [&](int a, int index, int step) {
      if (btFabs(d[a]) < SIMD_EPSILON) return inf;
      const btScalar edge = lo[a] + cell_ * static_cast<btScalar>(step > 0 ? index + 1 : index);
      return (edge - o[a]) / d[a];
    };
    btScalar next_c = next_edge(0, c, step_c), next_r = next_edge(1, r, step_r);
    const btScalar span_c = btFabs(d[0]) < SIMD_EPSILON ? inf : cell_ / btFabs(d[0]);
    const btScalar span_r = btFabs(d[1]) < SIMD_EPSILON ? inf : cell_ / btFabs(d[1]);
    for (;;) {
      const auto cell = static_cast<std::size_t>(r * cols_ + c);
      for (std::uint32_t k = starts_[cell]; k < starts_[cell + 1]; ++k) {
        const std::uint32_t i = items_[k];
        if (stamps_[i] == stamp_) continue;
        stamps_[i] = stamp_;
        visit((*entries_)[i]);
      }
      const btScalar leave = std::min(next_c, next_r);
      if (leave > t1 || leave > nearest()) return;
      if (next_c < next_r) {
        c += step_c;
        next_c += span_c;
      } else {
        r += step_r;
        next_r += span_r;
      }
      if (c < 0 || c >= cols_ || r < 0 || r >= rows_) return;
    }
  }

 private:
  int col(btScalar x) const { return std::clamp(static_cast<int>((x - lo_x_) / cell_), 0, cols_ - 1); }
  int row(btScalar z) const { return std::clamp(static_cast<int>((z - lo_z_) / cell_), 0, rows_ - 1); }

  static constexpr int kBigCells = 32;
  const std::vector<StaticEntry>* entries_ = nullptr;
  std::vector<std::uint32_t> big_;  // entries visited by every walk, listed in no cell
  btScalar lo_x_ = 0, lo_z_ = 0, hi_x_ = 0, hi_z_ = 0, cell_ = 1;
  int cols_ = 0, rows_ = 0;
  std::vector<std::uint32_t> starts_;  // per cell, where its entries begin in items_
  std::vector<std::uint32_t> items_;
  std::vector<std::uint32_t> stamps_;  // the last walk that visited each entry
  std::vector<std::uint32_t> fill_;    // scratch of build
  std::uint32_t stamp_ = 0;
};

class SweepBroadphase final : public btDbvtBroadphase {
 public:
  const std::vector<Body*>* movers = nullptr;          // every live body that moves
  const std::vector<StaticEntry>* statics = nullptr;  // the static ones among them, gathered
  StaticGrid* grid = nullptr;                          // and on their grid

  void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
               const btVector3& aabb_min, const btVector3& aabb_max) override {
    if (!movers || !statics) {
      btDbvtBroadphase::rayTest(from, to, callback, aabb_min, aabb_max);
      return;
    }
    // Each body's bounds grown by the swept shape's, as Bullet's tree test grows its nodes.
    const Segment segment(from, to - from);
    const auto try_static = [&](const StaticEntry& e) {
      if (segment.meets(e.lo - aabb_max, e.hi - aabb_min)) callback.process(e.body->body->getBroadphaseHandle());
    };
    const btScalar reach = std::max({-aabb_min.x(), -aabb_min.z(), aabb_max.x(), aabb_max.z()});
    if (grid && reach <= StaticGrid::kMargin) {
      grid->walk(from, to - from, try_static, [] { return btScalar(2); });
    } else {
      for (const StaticEntry& e : *statics) try_static(e);
    }
    for (Body* b : *movers) {
      if (b->projectile) continue;  // not in Bullet's step
      btBroadphaseProxy* proxy = b->body->getBroadphaseHandle();
      if (segment.meets(proxy->m_aabbMin - aabb_max, proxy->m_aabbMax - aabb_min)) callback.process(proxy);
    }
  }
};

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

std::uint32_t group_of(const Body& b) { return b.group; }
std::uint32_t mask_of(const Body& b) { return b.mask; }
bool is_mesh_body(const Body& b) {
  return b.body->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE;
}
bool bodies_meet(const Body& a, const Body& b) {
  return (group_of(a) & mask_of(b)) != 0 && (group_of(b) & mask_of(a)) != 0;
}

}  // namespace

// Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms, megabytes written
// once when the world is made; an arena has a few dozen pairs at once. Beyond the pools Bullet
// allocates through the engine's pool as well, so a busier scene only costs a little more.
static btDefaultCollisionConstructionInfo collision_pools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}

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

// ---------------------------------------------------------------------------------------------
// Bodies

void PhysicsWorld::Impl::build(Collider& c, PhysicsWorld& owner) {
  Object& object = c.object();
  const glm::vec3 scale = world_scale(object.transform());
  std::unique_ptr<btTriangleIndexVertexArray> mesh;
  std::unique_ptr<btCollisionShape> shape;
  float ccd_radius = 0.0f;

  switch (c.shape()) {
    case Collider::Shape::Box: {
      const glm::vec3 half = 0.5f * static_cast<BoxCollider&>(c).size() * scale;
      auto box = std::make_unique<btBoxShape>(to_bt(half));
      ccd_radius = std::min({half.x, half.y, half.z});
      // Thin boxes (walls) need a margin below their half thickness.
      box->setMargin(std::min(kDefaultMargin, 0.5f * ccd_radius));
      shape = std::move(box);
      break;
    }
    case Collider::Shape::Sphere: {
      ccd_radius = static_cast<SphereCollider&>(c).radius() * std::max({scale.x, scale.y, scale.z});
      shape = std::make_unique<btSphereShape>(ccd_radius);
      break;
    }
    case Collider::Shape::Capsule: {
      const auto& cap = static_cast<CapsuleCollider&>(c);
      ccd_radius = cap.radius() * std::max(scale.x, scale.z);
      const float cylinder = std::max(0.0f, cap.height() * scale.y - 2.0f * ccd_radius);
      shape = std::make_unique<btCapsuleShape>(ccd_radius, cylinder);
      break;
    }
    case Collider::Shape::Mesh: {
      auto& m = static_cast<MeshCollider&>(c);
      const auto& idx = m.indices();
      const bool in_range = std::all_of(idx.begin(), idx.end(),
                                        [&](std::uint32_t i) { return i < m.vertices().size(); });
      if (idx.empty() || idx.size() % 3 != 0 || !in_range) {
        log::error("MeshCollider on '" + object.name() +
                   "': indices must be whole triangles of existing vertices; no collider made");
        return;
      }
      mesh = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(idx.size() / 3), reinterpret_cast<int*>(const_cast<std::uint32_t*>(idx.data())),
          static_cast<int>(3 * sizeof(std::uint32_t)), static_cast<int>(m.vertices().size()),
          const_cast<btScalar*>(&m.vertices()[0].x), static_cast<int>(sizeof(glm::vec3)));
      auto tri = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
      tri->setLocalScaling(to_bt(scale));
      shape = std::move(tri);
      break;
    }
  }

  auto* b = new Body;
  b->collider = &c;
  b->physics = &owner;
  b->rigidbody = c.shape() == Collider::Shape::Mesh ? nullptr : object.get<Rigidbody>();
  b->motion = b->rigidbody ? Motion::Dynamic : Motion::Static;
  b->offset = c.center() * scale;
  b->ccd_radius = ccd_radius;
  b->serial = next_serial++;
  b->mesh = std::move(mesh);
  b->shape = std::move(shape);

  // Moving bodies join the world as dynamic ones, so Bullet keeps them in its list of moving
  // bodies; apply_motion then makes them kinematic if asked.
  const float mass = b->rigidbody ? b->rigidbody->mass() : 0.0f;
  btVector3 inertia(0, 0, 0);
  if (mass > 0.0f) b->shape->calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b->shape.get(), inertia);
  b->body = std::make_unique<btRigidBody>(info);
  b->body->setUserPointer(&c);
  b->body->setFlags(b->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  b->body->setSleepingThresholds(kRestingSpeed, kRestingSpin);
  if (b->motion != Motion::Static) b->body->forceActivationState(DISABLE_SIMULATION);

  b->index = static_cast<std::uint32_t>(bodies.size());
  bodies.push_back(b);
  c.body_ = b;
  c.physics_ = &owner;
  if (b->rigidbody) b->rigidbody->body_ = b;
  apply_motion(*b);
}

void PhysicsWorld::Impl::destroy(Body& b) {
  if (b.live) park(b);
  statics_dirty = true;
  leave_bullet(b);
  Body* last = bodies.back();
  bodies[b.index] = last;
  last->index = b.index;
  bodies.pop_back();
  b.collider->body_ = nullptr;
  b.collider->physics_ = nullptr;
  if (b.rigidbody) b.rigidbody->body_ = nullptr;
  delete &b;
}

void PhysicsWorld::Impl::apply_motion(Body& b) {
  if (b.motion == Motion::Static || !b.rigidbody) return;
  const Motion was = b.motion;
  const Rigidbody& r = *b.rigidbody;
  btRigidBody& rb = *b.body;
  const int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT |
                                               btCollisionObject::CF_KINEMATIC_OBJECT);
  if (r.is_kinematic()) {
    b.motion = Motion::Kinematic;
    rb.setMassProps(0.0f, btVector3(0, 0, 0));
    rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    b.motion = Motion::Dynamic;
    btVector3 inertia(0, 0, 0);
    b.shape->calculateLocalInertia(r.mass(), inertia);
    rb.setMassProps(r.mass(), inertia);
    rb.setCollisionFlags(flags);
    rb.updateInertiaTensor();
    rb.setGravity(r.use_gravity() ? to_bt(gravity) : btVector3(0, 0, 0));
  }
  if (r.is_continuous() && b.ccd_radius > 0.0f) {
    rb.setCcdMotionThreshold(kCcdThresholdShare * b.ccd_radius);
    rb.setCcdSweptSphereRadius(kCcdSweptShare * b.ccd_radius);
  } else {
    rb.setCcdMotionThreshold(0.0f);
    rb.setCcdSweptSphereRadius(0.0f);
  }
  set_projectile(b, wants_projectile(b));
  if (b.live) wake(b);
  if (was == Motion::Kinematic && b.motion == Motion::Dynamic && b.in_bullet) {
    // The broadphase made no pairs for it while it was kinematic: joining afresh finds them.
    leave_bullet(b);
    enter_bullet(b);
  }
}

bool PhysicsWorld::Impl::wants_projectile(const Body& b) {
  return b.live && b.motion == Motion::Dynamic && b.rigidbody && b.rigidbody->is_continuous() &&
         b.collider->shape() == Collider::Shape::Sphere && b.ccd_radius > 0.0f;
}

void PhysicsWorld::Impl::set_projectile(Body& b, bool on) {
  if (b.projectile == on) return;
  btRigidBody& rb = *b.body;
  if (on) {
    b.projectile = true;
    b.projectile_index = static_cast<std::uint32_t>(projectiles.size());
    projectiles.push_back(&b);
    // Out of Bullet's step; its pose and velocity stay on its Bullet body.
    leave_bullet(b);
    rb.forceActivationState(DISABLE_SIMULATION);
    return;
  }
  Body* last = projectiles.back();
  projectiles[b.projectile_index] = last;
  last->projectile_index = b.projectile_index;
  projectiles.pop_back();
  b.projectile = false;
  if (b.live) {
    wake(b);
    rb.setInterpolationWorldTransform(rb.getWorldTransform());
    enter_bullet(b);
  }
}

void PhysicsWorld::Impl::teleport(Body& b, glm::vec3 position, glm::quat rotation,
                                  bool keep_velocity) {
  btRigidBody& rb = *b.body;
  const btTransform x(to_bt(rotation), to_bt(position + rotation * b.offset));
  rb.setWorldTransform(x);
  rb.setInterpolationWorldTransform(x);
  refresh_bounds(b);
  if (!keep_velocity) {
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
  }
  rb.setInterpolationLinearVelocity(rb.getLinearVelocity());
  rb.setInterpolationAngularVelocity(rb.getAngularVelocity());
  rb.clearForces();
  if (b.live) wake(b);
  if (b.in_bullet) dynamics.updateSingleAabb(&rb);
  if (b.motion == Motion::Static) statics_dirty = true;
  b.synced_position = position;
  b.synced_rotation = rotation;
}

void PhysicsWorld::Impl::go_live(Body& b) {
  Object& object = b.collider->object();
  if (b.motion == Motion::Static) statics_dirty = true;
  b.live = true;
  b.live_index = static_cast<std::uint32_t>(live.size());
  live.push_back(&b);
  if (b.motion != Motion::Static) {
    b.mover_index = static_cast<std::uint32_t>(movers.size());
    movers.push_back(&b);
  }
  ++b.generation;
  btRigidBody& rb = *b.body;
  b.group = layer_bit(object.layer());
  b.mask = layer_masks[static_cast<std::size_t>(object.layer() & 31)];
  apply_motion(b);  // decides whether it flies as a projectile, and wakes it
  // A body comes back where its object is now, with no memory of where it was.
  teleport(b, object.transform().position(), object.transform().rotation(), false);
  if (b.motion == Motion::Dynamic && b.rigidbody)
    rb.setLinearVelocity(to_bt(b.rigidbody->velocity_));
  if (!b.projectile) enter_bullet(b);
}

void PhysicsWorld::Impl::park(Body& b) {
  if (b.motion == Motion::Static) statics_dirty = true;
  if (b.projectile) {
    b.live = false;  // leaves the projectiles without coming back into Bullet's step
    set_projectile(b, false);
    b.live = true;
  }
  btRigidBody& rb = *b.body;
  leave_bullet(b);
  b.group = 0;
  b.mask = 0;
  if (b.motion != Motion::Static) {
    rb.forceActivationState(DISABLE_SIMULATION);
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.clearForces();
  }
  if (b.rigidbody) b.rigidbody->velocity_ = glm::vec3(0.0f);
  Body* last = live.back();
  live[b.live_index] = last;
  last->live_index = b.live_index;
  live.pop_back();
  if (b.motion != Motion::Static) {
    Body* last_mover = movers.back();
    movers[b.mover_index] = last_mover;
    last_mover->mover_index = b.mover_index;
    movers.pop_back();
  }
  b.live = false;
  std::erase_if(previous_keys, [&](std::uint64_t k) { return key_has(k, b.serial); });
}

// ---------------------------------------------------------------------------------------------
// Contacts

void PhysicsWorld::Impl::fill_contact(Contact& out, const btPersistentManifold& m,
                                      bool receiver_is_body0, Collider& other,
                                      const btRigidBody& self, const btRigidBody& other_body) {
  out.other = &other.object();
  out.other_collider = &other;
  out.point_count = 0;
  out.relative_velocity = to_glm(other_body.getLinearVelocity() - self.getLinearVelocity());
  for (int i = 0; i < m.getNumContacts() && out.point_count < Contact::kMaxPoints; ++i) {
    const btManifoldPoint& p = m.getContactPoint(i);
    if (p.getDistance() > 0.0f) continue;  // near, not touching
    ContactPoint& cp = out.points[out.point_count++];
    // Bullet's normal points from body 1 toward body 0; the point lies on the other's surface.
    cp.point = to_glm(receiver_is_body0 ? p.getPositionWorldOnB() : p.getPositionWorldOnA());
    cp.normal = to_glm(receiver_is_body0 ? p.m_normalWorldOnB : -p.m_normalWorldOnB);
    cp.separation = p.getDistance();
  }
}


// ---------------------------------------------------------------------------------------------
// Projectiles
//
// A paintball is a small sphere flying a straight (or, under gravity, a ballistic) line; in Bullet
// each one costs a bounds update and a pair search, a swept-sphere test through the broadphase,
// an integration and an island every step. Here it flies outside Bullet's step, as Bullet would
// move it:
//   - before the step, at the poses the step starts from, a projectile touching a body (distance
//     <= 0, full radius) is a contact, reported after the step like Bullet's, and the two trade
//     the impulse that stops the ball's motion into the other (restitution 0); kinematic and
//     static bodies take none;
//   - after the step, the ball's velocity takes gravity and it moves on, swept against what is
//     there now with the same smaller sphere (kCcdSweptShare of its radius) as Bullet's continuous
//     collision: it stops where that sphere first touches something it runs into by more than
//     Bullet's allowed penetration over the step (glancing touches pass, as in Bullet), a little
//     inside, so the next step sees a real contact.

void PhysicsWorld::Impl::gather_mover_bounds() {
  projectile_groups = 0;
  for (const Body* b : projectiles) projectile_groups |= b->group;
  mover_bounds.clear();
  for (Body* b : movers) {
    if (b->projectile) continue;
    MoverBounds& m = mover_bounds.emplace_back();
    m.body = b;
    m.lo = b->lo;
    m.hi = b->hi;
  }
}

namespace {

// The deepest point of a sphere query against a triangle mesh, from Bullet's narrow phase.
struct DeepestPoint final : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* query = nullptr;
  bool found = false;
  btVector3 point{0, 0, 0}, normal{0, 1, 0};
  btScalar distance = BT_LARGE_FLOAT;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() >= distance) return 0;
    distance = cp.getDistance();
    found = true;
    // Bullet's normal points from body B toward body A.
    if (w0->getCollisionObject() == query) {
      point = cp.getPositionWorldOnB();
      normal = cp.m_normalWorldOnB;
    } else {
      point = cp.getPositionWorldOnA();
      normal = -cp.m_normalWorldOnB;
    }
    return 0;
  }
};

bool inside_grown(const btVector3& p, const btVector3& lo, const btVector3& hi, btScalar grow) {
  return p.x() >= lo.x() - grow && p.x() <= hi.x() + grow && p.y() >= lo.y() - grow &&
         p.y() <= hi.y() + grow && p.z() >= lo.z() - grow && p.z() <= hi.z() + grow;
}

}  // namespace

bool PhysicsWorld::Impl::projectile_touch(Body& ball, Body& other, ProjectileTouch& out) {
  const btVector3 centre = ball.body->getWorldTransform().getOrigin();
  const btScalar radius = ball.ccd_radius;
  detail::SphereTouch touch;
  if (is_mesh_body(other)) {
    query_shape.setUnscaledRadius(radius);
    query_object.setWorldTransform(btTransform(btQuaternion::getIdentity(), centre));
    DeepestPoint cb;
    cb.query = &query_object;
    dynamics.contactPairTest(&query_object, other.body.get(), cb);
    if (!cb.found) return false;
    touch.point = cb.point;
    touch.normal = cb.normal;
    touch.separation = cb.distance;
  } else if (!detail::sphere_against(*other.body, centre, radius, touch)) {
    return false;
  }
  // Bullet keeps contact points a little apart too (its contact breaking threshold); its solver
  // then lets the pair close no faster than the gap in one step, without a reported contact.
  btScalar near = gContactBreakingThreshold;
  if (dispatcher.getDispatcherFlags() & btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD)
    near = btMin(ball.shape->getContactBreakingThreshold(gContactBreakingThreshold),
                 other.shape->getContactBreakingThreshold(gContactBreakingThreshold));
  if (touch.separation > near) return false;
  out = {&ball, &other, touch.point, touch.normal, touch.separation};
  return true;
}

void PhysicsWorld::Impl::touch_projectiles(btScalar dt) {
  projectile_touches.clear();
  if (projectiles.empty()) return;
  gather_mover_bounds();
  gather_statics();
  for (std::size_t i = 0; i < projectiles.size(); ++i) {
    Body& ball = *projectiles[i];
    const btVector3 centre = ball.body->getWorldTransform().getOrigin();
    const btScalar radius = ball.ccd_radius;
    ProjectileTouch touch;
    const btScalar reach = radius + gContactBreakingThreshold;  // with room for near points
    const auto try_static = [&](const StaticEntry& e) {
      if (inside_grown(centre, e.lo, e.hi, reach) && bodies_meet(ball, *e.body) &&
          projectile_touch(ball, *e.body, touch))
        projectile_touches.push_back(touch);
    };
    if (reach <= StaticGrid::kMargin) {
      grid.walk(centre, btVector3(0, 0, 0), try_static, [] { return btScalar(2); });
    } else {
      for (const StaticEntry& e : static_entries) try_static(e);
    }
    for (const MoverBounds& m : mover_bounds)
      if (inside_grown(centre, m.lo, m.hi, reach) && bodies_meet(ball, *m.body) &&
          projectile_touch(ball, *m.body, touch))
        projectile_touches.push_back(touch);
    if (ball.mask & projectile_groups)
      for (std::size_t j = i + 1; j < projectiles.size(); ++j)
        if (bodies_meet(ball, *projectiles[j]) && projectile_touch(ball, *projectiles[j], touch))
          projectile_touches.push_back(touch);
  }
  // The impulse Bullet's solver would give each pair, in short: the ball's motion into the other
  // stopped (restitution 0), or for a pair still apart slowed to close no more than the gap in one
  // step, with friction against the sliding; kinematic and static bodies take none.
  for (const ProjectileTouch& t : projectile_touches) {
    btRigidBody& a = *t.ball->body;
    btRigidBody& b = *t.other->body;
    const bool other_moves = t.other->motion == Motion::Dynamic;
    const btScalar inv_a = a.getInvMass();
    const btScalar inv_b = other_moves ? b.getInvMass() : btScalar(0);
    if (!(inv_a + inv_b > 0)) continue;
    const btVector3 other_velocity =
        t.other->projectile || t.other->motion == Motion::Static ? b.getLinearVelocity()
                                                                 : b.getVelocityInLocalPoint(t.point - b.getCenterOfMassPosition());
    const btVector3 relative = a.getLinearVelocity() - other_velocity;
    const btScalar closing = relative.dot(t.normal);
    const btScalar allowed = t.separation > 0 ? -t.separation / dt : btScalar(0);
    if (closing >= allowed) continue;
    const btScalar normal_impulse = (allowed - closing) / (inv_a + inv_b);
    btVector3 impulse = t.normal * normal_impulse;
    const btVector3 sliding = relative - t.normal * closing;
    const btScalar slide = sliding.length();
    if (slide > SIMD_EPSILON) {
      const btScalar friction = a.getFriction() * b.getFriction();
      impulse -= sliding / slide * btMin(slide / (inv_a + inv_b), friction * normal_impulse);
    }
    a.setLinearVelocity(a.getLinearVelocity() + impulse * inv_a);
    if (!other_moves) continue;
    if (t.other->projectile)
      b.setLinearVelocity(b.getLinearVelocity() - impulse * inv_b);
    else {
      Impl::wake(*t.other);
      b.applyImpulse(-impulse, t.point - b.getCenterOfMassPosition());
    }
  }
}

void PhysicsWorld::Impl::sweep_projectile(const Body& ball, const Body& other, const btVector3& from,
                                          const btVector3& delta, btScalar radius, btScalar& best_t) {
  if (&ball == &other || !bodies_meet(ball, other)) return;
  // As Bullet's continuous collision: a touch where the step runs less than this far into the
  // surface is let pass (the next step's contact test still sees a real touch).
  const btScalar min_approach = dynamics.getDispatchInfo().m_allowedCcdPenetration;
  btScalar t = 1;
  if (is_mesh_body(other)) {
    sweep_shape.setUnscaledRadius(radius);
    btCollisionWorld::ClosestConvexResultCallback cb(from, from + delta);
    btCollisionWorld::objectQuerySingle(&sweep_shape, btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), from + delta),
                                        other.body.get(), other.body->getCollisionShape(),
                                        other.body->getWorldTransform(), cb, 0);
    if (!cb.hasHit() || cb.m_hitNormalWorld.dot(delta) >= -min_approach) return;
    t = cb.m_closestHitFraction;
  } else {
    btVector3 normal;
    if (!detail::sphere_sweep(*other.body, from, delta, radius, min_approach, t, normal)) return;
  }
  best_t = std::min(best_t, t);
}

void PhysicsWorld::Impl::fly_projectiles(btScalar dt) {
  if (projectiles.empty()) return;
  gather_mover_bounds();
  for (Body* p : projectiles) {
    Body& ball = *p;
    btRigidBody& rb = *ball.body;
    const btVector3 velocity = rb.getLinearVelocity() + rb.getGravity() * dt;
    rb.setLinearVelocity(velocity);
    btTransform pose = rb.getWorldTransform();
    const btVector3 from = pose.getOrigin();
    const btVector3 delta = velocity * dt;
    btScalar best_t = 1;
    const btScalar threshold = kCcdThresholdShare * ball.ccd_radius;
    if (delta.length2() > threshold * threshold) {
      const btScalar swept = kCcdSweptShare * ball.ccd_radius;
      const btVector3 grow(swept, swept, swept);
      const Segment segment(from, delta);
      // The bounds of the whole sweep, grown: bounds apart from them cannot meet the segment, and
      // telling so is cheaper than the segment's own test.
      btVector3 reach_lo = from, reach_hi = from;
      reach_lo.setMin(from + delta);
      reach_hi.setMax(from + delta);
      reach_lo -= grow;
      reach_hi += grow;
      const auto near = [&](const btVector3& lo, const btVector3& hi) {
        return TestAabbAgainstAabb2(reach_lo, reach_hi, lo, hi) && segment.meets(lo - grow, hi + grow);
      };
      const auto try_static = [&](const StaticEntry& e) {
        if (near(e.lo, e.hi)) sweep_projectile(ball, *e.body, from, delta, swept, best_t);
      };
      if (swept <= StaticGrid::kMargin) {
        grid.walk(from, delta, try_static, [&] { return best_t; });
      } else {
        for (const StaticEntry& e : static_entries) try_static(e);
      }
      for (const MoverBounds& m : mover_bounds)
        if (near(m.lo, m.hi)) sweep_projectile(ball, *m.body, from, delta, swept, best_t);
      if (ball.mask & projectile_groups)
        for (Body* other : projectiles)
          if (other != p && bodies_meet(ball, *other)) sweep_projectile(ball, *other, from, delta, swept, best_t);
    }
    pose.setOrigin(from + delta * best_t);
    rb.setWorldTransform(pose);
    rb.setInterpolationWorldTransform(pose);
  }
}

void PhysicsWorld::Impl::add_projectile_event(const ProjectileTouch& t) {
  Body& ball = *t.ball;
  Body& other = *t.other;
  const btVector3 ball_velocity = ball.body->getLinearVelocity();
  const btVector3 other_velocity = other.body->getLinearVelocity();
  Contact to_ball, to_other;
  to_ball.other = &other.collider->object();
  to_ball.other_collider = other.collider;
  to_ball.relative_velocity = to_glm(other_velocity - ball_velocity);
  to_ball.point_count = 1;
  to_ball.points[0] = {to_glm(t.point), to_glm(t.normal), t.separation};
  to_other.other = &ball.collider->object();
  to_other.other_collider = ball.collider;
  to_other.relative_velocity = to_glm(ball_velocity - other_velocity);
  to_other.point_count = 1;
  const btVector3 on_ball = ball.body->getWorldTransform().getOrigin() - t.normal * ball.ccd_radius;
  to_other.points[0] = {to_glm(on_ball), to_glm(-t.normal), t.separation};
  // The lower serial is told first.
  const bool ball_first = ball.serial < other.serial;
  ContactEvent& e = events.emplace_back();
  e.a = ball_first ? ball.collider : other.collider;
  e.b = ball_first ? other.collider : ball.collider;
  e.object_a = e.a->object().id();
  e.object_b = e.b->object().id();
  e.generation_a = e.a->body_->generation;
  e.generation_b = e.b->body_->generation;
  e.contact_a = ball_first ? to_ball : to_other;
  e.contact_b = ball_first ? to_other : to_ball;
}

namespace {

void tell_behaviours(ObjectId id, const Contact& contact) {
  Object* o = ObjectRegistry::lookup(id);
  if (!o) return;
  for (std::size_t i = 0; i < o->components().size(); ++i)
    if (Behaviour* b = o->components()[i]->as_behaviour(); b && b->is_live())
      b->on_contact(contact);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(World& world)
    : world_(world), impl_((detail::install_bullet_pool(), std::make_unique<Impl>())) {
  world_.add_system(this);
  if (!world_.physics()) world_.set_physics(this);
}

PhysicsWorld::~PhysicsWorld() {
  world_.remove_system(this);
  if (world_.physics() == this) world_.set_physics(world_.system<PhysicsWorld>());
  while (!impl_->bodies.empty()) impl_->destroy(*impl_->bodies.back());
}

glm::vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::set_gravity(glm::vec3 gravity) {
  impl_->gravity = gravity;
  impl_->dynamics.setGravity(to_bt(gravity));
  for (Body* b : impl_->bodies) impl_->apply_motion(*b);
}

std::size_t PhysicsWorld::live_body_count() const { return impl_->live.size(); }
std::size_t PhysicsWorld::body_count() const { return impl_->bodies.size(); }
std::size_t PhysicsWorld::broadphase_pair_count() const {
  return static_cast<std::size_t>(impl_->broadphase.getOverlappingPairCache()->getNumOverlappingPairs());
}

void PhysicsWorld::collider_enabled(Collider& c) {
  if (!c.body_) impl_->build(c, *this);
  if (c.body_ && !c.body_->live) impl_->go_live(*c.body_);
}

void PhysicsWorld::collider_disabled(Collider& c) {
  if (c.body_ && c.body_->live) impl_->park(*c.body_);
}

void PhysicsWorld::collider_destroyed(Collider& c) {
  if (c.body_) impl_->destroy(*c.body_);
}

void PhysicsWorld::rebuild(Collider& c) {
  if (!c.body_) return;
  const bool was_live = c.body_->live;
  impl_->destroy(*c.body_);
  impl_->build(c, *this);
  if (was_live && c.body_) impl_->go_live(*c.body_);
}

void PhysicsWorld::rigidbody_changed(Rigidbody& r) {
  if (r.body_) impl_->apply_motion(*r.body_);
}

void PhysicsWorld::set_body_velocity(Rigidbody& r, glm::vec3 velocity) {
  if (r.body_ && r.body_->live && r.body_->motion == Motion::Dynamic) {
    Impl::wake(*r.body_);
    r.body_->body->setLinearVelocity(to_bt(velocity));
  }
}

glm::vec3 PhysicsWorld::body_velocity(const Rigidbody& r) const {
  return to_glm(r.body_->body->getLinearVelocity());
}

void PhysicsWorld::sync_transforms() {
  for (Body* b : impl_->live) {
    const Transform& t = b->collider->object().transform();
    const glm::vec3 p = t.position();
    const glm::quat q = t.rotation();
    if (p == b->synced_position && q == b->synced_rotation) continue;
    if (b->motion == Motion::Kinematic) {
      // Bullet works out the kinematic body's velocity from where it was to where it is now.
      b->body->setWorldTransform(btTransform(to_bt(q), to_bt(p + q * b->offset)));
      Impl::refresh_bounds(*b);
      b->synced_position = p;
      b->synced_rotation = q;
    } else {
      impl_->teleport(*b, p, q, true);
    }
  }
}

void PhysicsWorld::fixed_step(float dt) {
  if (!(dt > 0.0f)) return;
  Impl& m = *impl_;
  sync_transforms();
  m.static_bounds();  // fresh for the sweeps of continuous bodies inside the step
  m.touch_projectiles(dt);
  if (m.step_needed())
    m.dynamics.stepSimulation(dt, 0);
  else
    m.dynamics.saveKinematicState(dt);  // as the step would
  m.fly_projectiles(dt);

  for (Body* b : m.movers) {
    if (b->motion != Motion::Dynamic) continue;
    Transform& t = b->collider->object().transform();
    const btTransform& x = b->body->getWorldTransform();
    const glm::quat q = to_glm(x.getRotation());
    t.set_position_and_rotation(to_glm(x.getOrigin()) - q * b->offset, q);
    if (!b->projectile) Impl::refresh_bounds(*b);  // a ball's are worked out from its centre
    b->synced_position = t.position();
    b->synced_rotation = t.rotation();
  }

  // Pairs touching now, in a fixed order.
  m.touches.clear();
  const int manifolds = m.dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* pm = m.dispatcher.getManifoldByIndexInternal(i);
    if (!layers_meet(pm->getBody0(), pm->getBody1())) continue;  // kept from before one left
    bool touching = false;
    for (int j = 0; j < pm->getNumContacts() && !touching; ++j)
      touching = pm->getContactPoint(j).getDistance() <= 0.0f;
    if (!touching) continue;
    const Collider* a = collider_of(pm->getBody0());
    const Collider* b = collider_of(pm->getBody1());
    m.touches.push_back({pair_key(a->body_->serial, b->body_->serial), i});
  }
  for (std::size_t k = 0; k < m.projectile_touches.size(); ++k) {
    const ProjectileTouch& t = m.projectile_touches[k];
    if (t.separation > 0) continue;  // near, not touching
    m.touches.push_back({pair_key(t.ball->serial, t.other->serial), manifolds + static_cast<int>(k)});
  }
  std::sort(m.touches.begin(), m.touches.end(), [](const Touch& x, const Touch& y) {
    return x.key != y.key ? x.key < y.key : x.manifold < y.manifold;
  });

  m.events.clear();
  std::uint64_t last_key = 0;
  for (const Touch& touch : m.touches) {
    if (touch.key == last_key) continue;  // one pair, several manifolds
    last_key = touch.key;
    if (std::binary_search(m.previous_keys.begin(), m.previous_keys.end(), touch.key)) continue;
    if (touch.manifold >= manifolds) {
      m.add_projectile_event(m.projectile_touches[static_cast<std::size_t>(touch.manifold - manifolds)]);
      continue;
    }
    const btPersistentManifold& pm = *m.dispatcher.getManifoldByIndexInternal(touch.manifold);
    Collider* c0 = collider_of(pm.getBody0());
    Collider* c1 = collider_of(pm.getBody1());
    // The lower serial is told first.
    const bool swap = c0->body_->serial > c1->body_->serial;
    ContactEvent& e = m.events.emplace_back();
    e.a = swap ? c1 : c0;
    e.b = swap ? c0 : c1;
    e.object_a = e.a->object().id();
    e.object_b = e.b->object().id();
    e.generation_a = e.a->body_->generation;
    e.generation_b = e.b->body_->generation;
    m.fill_contact(e.contact_a, pm, !swap, *e.b, *e.a->body_->body, *e.b->body_->body);
    m.fill_contact(e.contact_b, pm, swap, *e.a, *e.b->body_->body, *e.a->body_->body);
  }
  m.previous_keys.clear();
  last_key = 0;
  for (const Touch& touch : m.touches)
    if (touch.key != last_key) m.previous_keys.push_back(last_key = touch.key);

  // Callbacks may deactivate, move or destroy objects: a pair is told only if both sides are
  // still in the world as they were when the pair was found; then both sides hear of it, even if
  // the first side's handling took itself out.
  for (const ContactEvent& e : m.events) {
    if (!Impl::still_touchable(e.a, e.object_a, e.generation_a) ||
        !Impl::still_touchable(e.b, e.object_b, e.generation_b))
      continue;
    tell_behaviours(e.object_a, e.contact_a);
    tell_behaviours(e.object_b, e.contact_b);
  }
}

// ---------------------------------------------------------------------------------------------
// Queries

namespace {

struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* query = nullptr;
  std::span<Collider*> results;
  int count = 0;
  std::uint32_t mask = kAllLayers;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return count < static_cast<int>(results.size()) &&
           (static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() > 0.0f || count >= static_cast<int>(results.size())) return 0;
    const btCollisionObject* other =
        w0->getCollisionObject() == query ? w1->getCollisionObject() : w0->getCollisionObject();
    Collider* c = collider_of(other);
    for (int i = 0; i < count; ++i)
      if (results[static_cast<std::size_t>(i)] == c) return 0;
    results[static_cast<std::size_t>(count++)] = c;
    return 0;
  }
};

struct RayCallback final : btCollisionWorld::RayResultCallback {
  btVector3 from;
  std::uint32_t mask = kAllLayers;
  btVector3 normal{0, 1, 0};

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return (static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    if (shape_contains(*r.m_collisionObject, from)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = normal_in_world ? r.m_hitNormalLocal
                             : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

}  // namespace

void PhysicsWorld::set_layers_collide(int a, int b, bool collide) {
  Impl& m = *impl_;
  const auto ia = static_cast<std::size_t>(a & 31), ib = static_cast<std::size_t>(b & 31);
  if (collide) {
    m.layer_masks[ia] |= layer_bit(b);
    m.layer_masks[ib] |= layer_bit(a);
  } else {
    m.layer_masks[ia] &= ~layer_bit(b);
    m.layer_masks[ib] &= ~layer_bit(a);
  }
  for (Body* body : m.live) {
    body->mask = m.layer_masks[static_cast<std::size_t>(body->collider->object().layer() & 31)];
    if (btBroadphaseProxy* proxy = body->body->getBroadphaseHandle())
      proxy->m_collisionFilterMask = static_cast<int>(body->mask);
  }
}

namespace {

bool layer_in(const Body& b, std::uint32_t mask) { return (b.group & mask) != 0; }

// Whether the sphere (world centre, radius) overlaps or touches the body's convex shape.
bool sphere_touches(const Body& b, const btVector3& center, btScalar radius) {
  const btCollisionObject& o = *b.body;
  const btCollisionShape* s = o.getCollisionShape();
  const btVector3 local = o.getWorldTransform().invXform(center);
  switch (s->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
      const btVector3 nearest(btClamped(local.x(), -h.x(), h.x()), btClamped(local.y(), -h.y(), h.y()),
                              btClamped(local.z(), -h.z(), h.z()));
      return (local - nearest).length2() <= radius * radius;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const btScalar r = radius + static_cast<const btSphereShape*>(s)->getRadius();
      return local.length2() <= r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* c = static_cast<const btCapsuleShape*>(s);
      const btScalar y = btClamped(local.y(), -c->getHalfHeight(), c->getHalfHeight());
      const btScalar r = radius + c->getRadius();
      return (local - btVector3(0, y, 0)).length2() <= r * r;
    }
    default:
      return false;
  }
}

// Entry of the segment origin + t * delta (t in [0, 1], local frame) into a sphere at `center`.
bool segment_sphere(const btVector3& origin, const btVector3& delta, const btVector3& center,
                    btScalar radius, btScalar& t, btVector3& normal) {
  const btVector3 o = origin - center;
  const btScalar a = delta.length2();
  const btScalar b = o.dot(delta);
  const btScalar c = o.length2() - radius * radius;
  const btScalar disc = b * b - a * c;
  if (!(a > 0) || disc < 0) return false;
  const btScalar hit = (-b - btSqrt(disc)) / a;
  if (hit < 0 || hit > 1) return false;
  t = hit;
  normal = o + delta * hit;
  return true;
}

// Where the segment from `from` to `to` (world) first enters the body's convex shape, as a share
// of the segment, with the outward surface normal (world). The caller has made sure `from` is
// outside the shape.
bool segment_enters(const Body& b, const btVector3& from, const btVector3& to, btScalar& t,
                    btVector3& normal) {
  const btCollisionObject& obj = *b.body;
  const btTransform& x = obj.getWorldTransform();
  const btCollisionShape* s = obj.getCollisionShape();
  const btVector3 o = x.invXform(from);
  const btVector3 d = x.invXform(to) - o;
  btVector3 n(0, 1, 0);
  switch (s->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
      btScalar enter = 0, leave = 1;
      int axis = -1;
      for (int i = 0; i < 3; ++i) {
        if (btFabs(d[i]) < SIMD_EPSILON) {
          if (o[i] < -h[i] || o[i] > h[i]) return false;
          continue;
        }
        btScalar t0 = (-h[i] - o[i]) / d[i];
        btScalar t1 = (h[i] - o[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
          enter = t0;
          axis = i;
        }
        leave = std::min(leave, t1);
        if (enter > leave) return false;
      }
      if (axis < 0) return false;  // starts inside
      n = btVector3(0, 0, 0);
      n[axis] = d[axis] > 0 ? -1 : 1;
      t = enter;
      break;
    }
    case SPHERE_SHAPE_PROXYTYPE:
      if (!segment_sphere(o, d, btVector3(0, 0, 0), static_cast<const btSphereShape*>(s)->getRadius(), t, n))
        return false;
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      // The first entry into the union of the side of the cylinder and the two end spheres.
      const auto* c = static_cast<const btCapsuleShape*>(s);
      const btScalar r = c->getRadius();
      const btScalar hh = c->getHalfHeight();
      bool found = false;
      const btScalar a = d.x() * d.x() + d.z() * d.z();
      if (a > SIMD_EPSILON) {
        const btScalar bq = o.x() * d.x() + o.z() * d.z();
        const btScalar cq = o.x() * o.x() + o.z() * o.z() - r * r;
        const btScalar disc = bq * bq - a * cq;
        if (disc >= 0) {
          const btScalar hit = (-bq - btSqrt(disc)) / a;
          const btScalar y = o.y() + d.y() * hit;
          if (hit >= 0 && hit <= 1 && y >= -hh && y <= hh) {
            t = hit;
            n = btVector3(o.x() + d.x() * hit, 0, o.z() + d.z() * hit);
            found = true;
          }
        }
      }
      for (const btScalar end : {hh, -hh}) {
        btScalar te = 0;
        btVector3 ne;
        if (segment_sphere(o, d, btVector3(0, end, 0), r, te, ne) && (!found || te < t)) {
          t = te;
          n = ne;
          found = true;
        }
      }
      if (!found) return false;
      break;
    }
    default:
      return false;
  }
  normal = x.getBasis() * n;
  return true;
}


}  // namespace

int PhysicsWorld::overlap_sphere(glm::vec3 center, float radius, std::span<Collider*> results,
                                 std::uint32_t layer_mask) {
  if (results.empty() || !(radius > 0.0f)) return 0;
  Impl& m = *impl_;
  const btVector3 c = to_bt(center);
  std::vector<Body*>& found = m.overlap_scratch;
  found.clear();
  const auto consider = [&](Body* b) {
    if (!layer_in(*b, layer_mask)) return;
    if (is_mesh_body(*b)) {
      m.query_shape.setUnscaledRadius(radius);
      m.query_object.setWorldTransform(btTransform(btQuaternion::getIdentity(), c));
      Collider* one = nullptr;
      OverlapCallback cb;
      cb.query = &m.query_object;
      cb.results = std::span<Collider*>(&one, 1);
      cb.mask = layer_mask;
      m.dynamics.contactPairTest(&m.query_object, b->body.get(), cb);
      if (cb.count) found.push_back(b);
    } else if (sphere_touches(*b, c, radius)) {
      found.push_back(b);
    }
  };
  m.gather_statics();
  if ((m.static_groups & layer_mask) == 0) {
    // No static body on these layers (a search for combatants).
  } else if (radius <= StaticGrid::kMargin) {
    // A small sphere: the static bodies listed in the grid cell of its centre.
    m.grid.walk(
        c, btVector3(0, 0, 0),
        [&](const StaticEntry& e) {
          if (inside_grown(c, e.lo, e.hi, radius)) consider(e.body);
        },
        [] { return btScalar(2); });
  } else {
    for (Body* b : m.statics) consider(b);
  }
  for (Body* b : m.movers) consider(b);
  // Reported in the order the colliders joined the world.
  std::sort(found.begin(), found.end(), [](const Body* x, const Body* y) { return x->serial < y->serial; });
  const std::size_t n = std::min(found.size(), results.size());
  for (std::size_t i = 0; i < n; ++i) results[i] = found[i]->collider;
  return static_cast<int>(n);
}

namespace {

// One ray's search: the bodies offered to it are tested exactly, and the nearest hit is kept
// (between hits at the same distance, the collider that joined the world first).
struct RayQuery {
  btVector3 from, to, delta;
  Segment segment;
  std::uint32_t mask;
  const Body* best = nullptr;
  btScalar best_t = 2;
  btVector3 best_normal{0, 1, 0};

  btVector3 reach_lo, reach_hi;  // the ray's own bounds: a cheap first test before the segment's

  RayQuery(const btVector3& origin, const btVector3& end, std::uint32_t layer_mask)
      : from(origin), to(end), delta(end - origin), segment(origin, end - origin), mask(layer_mask),
        reach_lo(origin), reach_hi(origin) {
    reach_lo.setMin(end);
    reach_hi.setMax(end);
  }

  bool meets(const btVector3& lo, const btVector3& hi) const {
    return TestAabbAgainstAabb2(reach_lo, reach_hi, lo, hi) && segment.meets(lo, hi);
  }
  // A moving body, its layer already checked.
  void offer_mover(const Body* b) {
    btVector3 lo, hi;
    mover_bounds(*b, lo, hi);
    if (meets(lo, hi)) consider(b);
  }
  // The bounds of a moving body as queries see it.
  static void mover_bounds(const Body& b, btVector3& lo, btVector3& hi) {
    if (b.projectile) {  // out of Bullet's broadphase
      const btVector3 c = b.body->getWorldTransform().getOrigin();
      const btVector3 r(b.ccd_radius, b.ccd_radius, b.ccd_radius);
      lo = c - r;
      hi = c + r;
      return;
    }
    lo = b.lo;
    hi = b.hi;
  }
  void offer_static(const StaticEntry& e) {
    if ((e.group & mask) != 0 && meets(e.lo, e.hi)) consider(e.body);
  }

  // `b` passed the layer and bounds tests.
  void consider(const Body* b) {
    btScalar t = 0;
    btVector3 normal;
    if (is_mesh_body(*b)) {
      RayCallback cb;
      cb.from = from;
      cb.mask = mask;
      cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
      btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                      btTransform(btQuaternion::getIdentity(), to), b->body.get(),
                                      b->body->getCollisionShape(), b->body->getWorldTransform(), cb);
      if (!cb.hasHit()) return;
      t = cb.m_closestHitFraction;
      normal = cb.normal;
    } else {
      if (shape_contains(*b->body, from)) return;  // rays leave the shapes they start in unseen
      if (!segment_enters(*b, from, to, t, normal)) return;
    }
    if (t < best_t || (t == best_t && b->serial < best->serial)) {
      best = b;
      best_t = t;
      best_normal = normal;
    }
  }

  bool answer(glm::vec3 origin, glm::vec3 unit, float max_distance, RaycastHit& hit) const {
    if (!best) return false;
    hit.collider = best->collider;
    hit.distance = best_t * max_distance;
    hit.point = origin + unit * hit.distance;
    hit.normal = glm::normalize(to_glm(best_normal));
    return true;
  }
};

}  // namespace

bool PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                           RaycastHit& hit, std::uint32_t layer_mask) {
  const float length = glm::length(direction);
  if (!(length > 0.0f) || !(max_distance > 0.0f)) return false;
  Impl& m = *impl_;
  RayQuery ray(to_bt(origin), to_bt(origin + direction / length * max_distance), layer_mask);
  // Moving bodies first, so the walk over the static ones can stop at the nearest of their hits.
  for (const Body* b : m.movers)
    if (layer_in(*b, layer_mask)) ray.offer_mover(b);
  m.gather_statics();
  m.grid.walk(
      ray.from, ray.delta, [&](const StaticEntry& e) { ray.offer_static(e); },
      [&] { return ray.best_t; });
  return ray.answer(origin, direction / length, max_distance, hit);
}

void PhysicsWorld::raycast_parallel(std::span<const glm::vec3> origins, glm::vec3 direction,
                                    float max_distance, std::span<RaycastHit> hits,
                                    std::span<bool> found, std::uint32_t layer_mask) {
  const std::size_t n = std::min({origins.size(), hits.size(), found.size()});
  if (n == 0) return;
  std::fill(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(n), false);
  const float length = glm::length(direction);
  if (!(length > 0.0f) || !(max_distance > 0.0f)) return;
  float spread = 0.0f;
  for (std::size_t i = 1; i < n; ++i) spread = std::max(spread, glm::distance(origins[i], origins[0]));
  if (!(spread <= StaticGrid::kMargin)) {  // too far apart to share one walk of the grid
    for (std::size_t i = 0; i < n; ++i) found[i] = raycast(origins[i], direction, max_distance, hits[i], layer_mask);
    return;
  }
  Impl& m = *impl_;
  const glm::vec3 unit = direction / length;
  // The bodies near the first ray: the grid lists each static body in every cell within its
  // margin, so the walk along the first ray meets every one a ray this close to it can hit; the
  // moving ones are few, tried against the first ray with their bounds grown by the spread.
  m.gather_statics();
  std::vector<const StaticEntry*>& near = m.ray_scratch;
  near.clear();
  const btVector3 from0 = to_bt(origins[0]);
  const btVector3 delta0 = to_bt(origins[0] + unit * max_distance) - from0;
  const btVector3 grow(spread, spread, spread);
  const Segment first(from0, delta0);
  m.grid.walk(
      from0, delta0,
      [&](const StaticEntry& e) {
        if ((e.group & layer_mask) != 0 && first.meets(e.lo - grow, e.hi + grow)) near.push_back(&e);
      },
      [] { return btScalar(2); });
  std::vector<const Body*>& movers_near = m.ray_movers_scratch;
  movers_near.clear();
  for (const Body* b : m.movers) {
    if (!layer_in(*b, layer_mask)) continue;
    btVector3 lo, hi;
    RayQuery::mover_bounds(*b, lo, hi);
    if (first.meets(lo - grow, hi + grow)) movers_near.push_back(b);
  }
  for (std::size_t i = 0; i < n; ++i) {
    RayQuery ray(to_bt(origins[i]), to_bt(origins[i] + unit * max_distance), layer_mask);
    for (const Body* b : movers_near) ray.offer_mover(b);
    for (const StaticEntry* e : near) ray.offer_static(*e);
    found[i] = ray.answer(origins[i], unit, max_distance, hits[i]);
  }
}

}  // namespace pb
