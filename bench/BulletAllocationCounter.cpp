#include "BulletAllocationCounter.h"

#include "platform/physics/BulletPool.h"

// The physics library allocates through the engine's pool; what reaches the heap is what the pool
// could not serve from its free lists.
std::uint64_t bench::bullet_allocations() { return pb::detail::bullet_pool_stats().heap_blocks; }
