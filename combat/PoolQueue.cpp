/*
 * Stores the queue in a ring that starts at `head_` and wraps round, doubling when full.
 */
#include "combat/PoolQueue.h"

#include <utility>

void PoolQueue::push_back(pb::Handle<pb::Object> object) {
  if (count_ == slots_.size()) {
    std::vector<pb::Handle<pb::Object>> grown(slots_.empty() ? 8 : 2 * slots_.size());
    // Copying in queue order unwraps the ring, so the head can restart at 0; a full 8 slots become
    // 16.
    for (std::size_t i = 0; i < count_; ++i) grown[i] = (*this)[i];
    slots_ = std::move(grown);
    head_ = 0;
  }
  slots_[(head_ + count_) % slots_.size()] = object;
  ++count_;
}

pb::Handle<pb::Object> PoolQueue::pop_front() {
  pb::Handle<pb::Object> front = slots_[head_];
  slots_[head_].reset();
  head_ = (head_ + 1) % slots_.size();
  --count_;
  return front;
}

bool PoolQueue::contains(const pb::Object* object) const {
  for (std::size_t i = 0; i < count_; ++i)
    if ((*this)[i] == object) return true;
  return false;
}
