#include "platform/physics/BulletPool.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace pb::detail {
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kMaxPooled = 4096;
constexpr std::size_t kClasses = kMaxPooled / kGranule;
// Each block starts with a header that names its size class; the caller's bytes follow it, still
// aligned to 16. The mark tells the pool's blocks from any the library made before the pool was
// installed, which go back to the heap as they came.
constexpr std::size_t kHeader = 16;
constexpr std::uint32_t kMark = 0x50424c4bu;
constexpr std::uint32_t kLarge = 0xFFFFFFFFu;

struct Header {
  std::uint32_t mark;
  std::uint32_t size_class;
};

struct FreeBlock {
  FreeBlock* next;
};

struct Lists {
  FreeBlock* free[kClasses] = {};
  BulletPoolStats stats;
  ~Lists() {
    for (FreeBlock*& head : free)
      while (head) {
        FreeBlock* b = head;
        head = b->next;
        std::free(reinterpret_cast<char*>(b) - kHeader);
      }
  }
};

thread_local Lists t_lists;

void* pool_alloc(std::size_t bytes) {
  Lists& lists = t_lists;
  if (bytes > kMaxPooled) {
    ++lists.stats.heap_blocks;
    auto* raw = static_cast<char*>(std::malloc(kHeader + bytes));
    if (!raw) return nullptr;
    *reinterpret_cast<Header*>(raw) = {kMark, kLarge};
    return raw + kHeader;
  }
  const std::size_t c = (bytes ? bytes - 1 : 0) / kGranule;
  if (FreeBlock* b = lists.free[c]) {
    lists.free[c] = b->next;
    ++lists.stats.reused_blocks;
    return b;
  }
  ++lists.stats.heap_blocks;
  auto* raw = static_cast<char*>(std::malloc(kHeader + (c + 1) * kGranule));
  if (!raw) return nullptr;
  *reinterpret_cast<Header*>(raw) = {kMark, static_cast<std::uint32_t>(c)};
  return raw + kHeader;
}

void pool_free(void* p) {
  if (!p) return;
  char* raw = static_cast<char*>(p) - kHeader;
  Header h;
  std::memcpy(&h, raw, sizeof h);
  if (h.mark != kMark) {  // made by the library's own allocator before the pool came in
    std::free(p);
    return;
  }
  if (h.size_class == kLarge) {
    std::free(raw);
    return;
  }
  auto* b = static_cast<FreeBlock*>(p);
  Lists& lists = t_lists;
  b->next = lists.free[h.size_class];
  lists.free[h.size_class] = b;
}

}  // namespace

void install_bullet_pool() {
  static std::once_flag once;
  std::call_once(once, [] { btAlignedAllocSetCustom(pool_alloc, pool_free); });
}

BulletPoolStats bullet_pool_stats() { return t_lists.stats; }

}  // namespace pb::detail
