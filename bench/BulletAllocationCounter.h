#pragma once
// Counts the physics library's own heap allocations. Bullet allocates with malloc through its
// aligned allocator, which the global operator new count does not see.
#include <cstdint>

namespace bench {
std::uint64_t bullet_allocations();
}
