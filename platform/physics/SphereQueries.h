#pragma once
// Internal to platform/physics: a sphere against one collision object's convex shape (box, sphere,
// upright capsule), answered in closed form: where they touch, and where a moving sphere first
// comes to touch it. Triangle meshes are not handled here (the functions return false).
#include <btBulletDynamicsCommon.h>

namespace pb::detail {

struct SphereTouch {
  btVector3 point;       // on the shape's surface, nearest the sphere's centre (world)
  btVector3 normal;      // unit, from the shape toward the sphere's centre (world)
  btScalar separation;   // surface to surface; negative when they overlap
};

/// The sphere (world `centre`, `radius` >= 0) against the object's shape at its world pose. Boxes
/// are rounded by their collision margin, as the physics library treats them.
bool sphere_against(const btCollisionObject& object, const btVector3& centre, btScalar radius,
                    SphereTouch& out);

/// The first share t (0..1) of the path from `from` by `delta` at which the moving sphere of
/// `radius` touches the object's shape, and the shape's normal there. A touch counts only when
/// the path runs into the shape by more than `min_approach` along its normal (as the physics
/// library's continuous collision, which lets glancing touches pass); a sphere that starts
/// touching and moves away or along the shape passes.
bool sphere_sweep(const btCollisionObject& object, const btVector3& from, const btVector3& delta,
                  btScalar radius, btScalar min_approach, btScalar& t, btVector3& normal);

}  // namespace pb::detail
