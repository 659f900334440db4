#pragma once
// Counts the physics library's own heap allocations on this thread. Bullet allocates through its
// aligned allocator, which the engine routes through a pool; the global operator new count does
// not see these.
#include <cstdint>

namespace bench {
std::uint64_t bullet_allocations();
}
