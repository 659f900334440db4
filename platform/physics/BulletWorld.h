#pragma once
// Internal to platform/physics: the parts of Bullet's world that are made to this game's measure.
// Pairs are made and worked on only where a dynamic body takes part, islands without contacts skip
// the solver, the arrays Bullet would grow mid-match get their room up front, and bodies rest and
// sleep by the game's own thresholds.
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include "platform/physics/BulletBody.h"

namespace pb::detail {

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

inline bool layers_meet(const btCollisionObject* a, const btCollisionObject* b) {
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

}  // namespace pb::detail
