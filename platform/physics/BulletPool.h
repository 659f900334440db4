#pragma once
// Internal to platform/physics: every allocation of the physics library goes through a pool of
// size classes, so a running match, whose broadphase nodes, contact caches and manifolds come
// and go all the time, reuses freed blocks instead of reaching the heap. Free lists are kept per
// thread (each world runs on one thread) and handed back to the heap when the thread ends.
#include <cstdint>

namespace pb::detail {

/// Routes the physics library's allocations through the pool (once per process; later calls do
/// nothing). Called before the first physics world is made.
void install_bullet_pool();

struct BulletPoolStats {
  std::uint64_t heap_blocks = 0;    // blocks that had to come from the heap
  std::uint64_t reused_blocks = 0;  // blocks served from a free list
};
/// This thread's figures since it started.
BulletPoolStats bullet_pool_stats();

}  // namespace pb::detail
