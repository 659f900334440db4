// The pool behind the physics library's allocations: freed blocks are served again, blocks keep
// the alignment asked for, and each thread keeps lists of its own.
#include "platform/physics/BulletPool.h"

#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstring>
#include <thread>

namespace {

TEST(BulletPoolTest, FreedBlocksAreServedAgainOnTheSameThread) {
  pb::detail::install_bullet_pool();
  for (const int alignment : {16, 64}) {
    for (const std::size_t bytes : {std::size_t{24}, std::size_t{700}, std::size_t{100000}}) {
      SCOPED_TRACE(bytes);
      void* a = btAlignedAlloc(bytes, alignment);
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % static_cast<std::uintptr_t>(alignment), 0u);
      std::memset(a, 0xAB, bytes);
      btAlignedFree(a);
      const auto before = pb::detail::bullet_pool_stats();
      void* b = btAlignedAlloc(bytes, alignment);
      const auto after = pb::detail::bullet_pool_stats();
      if (bytes < 4096) {
        EXPECT_EQ(after.heap_blocks, before.heap_blocks) << "served from the free list";
        EXPECT_EQ(after.reused_blocks, before.reused_blocks + 1);
      } else {
        EXPECT_EQ(after.heap_blocks, before.heap_blocks + 1) << "large blocks go to the heap";
      }
      btAlignedFree(b);
    }
  }

  // Another thread has lists of its own: its first block of a size is a fresh one.
  pb::detail::BulletPoolStats other;
  std::thread([&] {
    btAlignedFree(btAlignedAlloc(24, 16));
    other = pb::detail::bullet_pool_stats();
  }).join();
  EXPECT_EQ(other.heap_blocks, 1u);
  EXPECT_EQ(other.reused_blocks, 0u);
}

}  // namespace
