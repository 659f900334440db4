#include "platform/core/SmallAlloc.h"

#include <new>

namespace pb {
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kMaxSmall = 4096;
constexpr std::size_t kClasses = kMaxSmall / kGranule;

struct FreeBlock {
  FreeBlock* next;
};

// Free lists per thread, so worlds on different threads never contend or race. A block freed on
// another thread than it came from simply joins that thread's lists.
thread_local FreeBlock* g_free[kClasses] = {};
thread_local SmallAllocStats g_stats;

std::size_t size_class(std::size_t bytes) { return (bytes + kGranule - 1) / kGranule - 1; }

}  // namespace

void* small_alloc(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (bytes > kMaxSmall) {
    ++g_stats.fresh_blocks;
    return ::operator new(bytes);
  }
  const std::size_t c = size_class(bytes);
  if (FreeBlock* b = g_free[c]) {
    g_free[c] = b->next;
    ++g_stats.reused_blocks;
    return b;
  }
  ++g_stats.fresh_blocks;
  return ::operator new((c + 1) * kGranule);
}

void small_free(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes == 0) bytes = 1;
  if (bytes > kMaxSmall) {
    ::operator delete(block);
    return;
  }
  const std::size_t c = size_class(bytes);
  auto* b = static_cast<FreeBlock*>(block);
  b->next = g_free[c];
  g_free[c] = b;
}

SmallAllocStats small_alloc_stats() { return g_stats; }

}  // namespace pb
