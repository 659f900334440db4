#include "BulletAllocationCounter.h"

#include <atomic>
#include <cstdlib>

#include <LinearMath/btAlignedAllocator.h>

namespace {

std::atomic<std::uint64_t> g_bullet_allocations{0};

void* counting_alloc(std::size_t bytes) {
  g_bullet_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(bytes);
}
void counting_free(void* p) { std::free(p); }

// Installed before main, so before the first physics world allocates anything.
const bool g_installed = [] {
  btAlignedAllocSetCustom(counting_alloc, counting_free);
  return true;
}();

}  // namespace

std::uint64_t bench::bullet_allocations() {
  (void)g_installed;
  return g_bullet_allocations.load(std::memory_order_relaxed);
}
