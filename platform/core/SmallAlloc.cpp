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
// another thread than it came from simply joins that thread's lists. When a thread ends its lists
// go back to the heap; blocks freed after that (by other thread-local state going away) go
// straight back too.
struct FreeLists {
  FreeBlock* heads[kClasses] = {};
  ~FreeLists();
};
thread_local FreeLists g_lists;
thread_local bool g_lists_gone = false;  // trivial, so still readable while the thread ends
thread_local SmallAllocStats g_stats;

FreeLists::~FreeLists() {
  for (FreeBlock*& head : heads)
    while (FreeBlock* b = head) {
      head = b->next;
      ::operator delete(b);
    }
  g_lists_gone = true;
}

std::size_t size_class(std::size_t bytes) { return (bytes + kGranule - 1) / kGranule - 1; }

}  // namespace

void* small_alloc(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (bytes > kMaxSmall || g_lists_gone) {
    ++g_stats.fresh_blocks;
    return ::operator new(bytes > kMaxSmall ? bytes : (size_class(bytes) + 1) * kGranule);
  }
  const std::size_t c = size_class(bytes);
  FreeBlock*& head = g_lists.heads[c];
  if (FreeBlock* b = head) {
    head = b->next;
    ++g_stats.reused_blocks;
    return b;
  }
  ++g_stats.fresh_blocks;
  return ::operator new((c + 1) * kGranule);
}

void small_free(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes == 0) bytes = 1;
  if (bytes > kMaxSmall || g_lists_gone) {
    ::operator delete(block);
    return;
  }
  const std::size_t c = size_class(bytes);
  auto* b = static_cast<FreeBlock*>(block);
  FreeBlock*& head = g_lists.heads[c];
  b->next = head;
  head = b;
}

SmallAllocStats small_alloc_stats() { return g_stats; }

}  // namespace pb
