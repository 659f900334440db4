#pragma once
// Size-class free-list allocator for the engine's many small, short-lived blocks: scene objects,
// components, routine frames. Freed blocks are kept per size class and reused, so a game that
// destroys and clones objects in a steady rhythm stops touching the heap once warm.
// Free lists are kept per thread.
#include <cstddef>
#include <cstdint>

namespace pb {

/// Returns a block of at least `bytes` bytes, aligned for any standard type.
void* small_alloc(std::size_t bytes);
/// Gives back a block from small_alloc; `bytes` must be the size it was asked for.
void small_free(void* block, std::size_t bytes) noexcept;

/// What the small allocator has handed out on this thread since it started.
struct SmallAllocStats {
  std::uint64_t fresh_blocks = 0;   // blocks that had to come from the heap
  std::uint64_t reused_blocks = 0;  // blocks served from a free list
};
SmallAllocStats small_alloc_stats();

/// Base for classes whose instances should come from the small allocator.
struct SmallAllocated {
  static void* operator new(std::size_t bytes) { return small_alloc(bytes); }
  static void operator delete(void* block, std::size_t bytes) noexcept { small_free(block, bytes); }
};

}  // namespace pb
