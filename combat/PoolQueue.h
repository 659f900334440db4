#pragma once
// First-in-first-out queue of idle pooled objects: a ring buffer that only grows, so handing
// objects out and back never touches the heap once it has held its largest count.
#include <cstddef>
#include <vector>

#include "platform/core/Handle.h"

namespace pb {
class Object;
}

class PoolQueue {
 public:
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  void push_back(pb::Handle<pb::Object> object);
  /// Removes and returns the oldest entry [Limit: not empty].
  pb::Handle<pb::Object> pop_front();
  /// Entry `i` from the head (0 is the next to go out) [Limit: i < size()].
  const pb::Handle<pb::Object>& operator[](std::size_t i) const {
    return slots_[(head_ + i) % slots_.size()];
  }
  bool contains(const pb::Object* object) const;

 private:
  std::vector<pb::Handle<pb::Object>> slots_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};
