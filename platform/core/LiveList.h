#pragma once
// Per-world lists of the live components of one kind, for layers that read the scene every frame
// (the renderer) and would otherwise walk every object. A component kind opts in by deriving
// from Listed<T>: it joins its world's LiveList<T> when it goes live and leaves when it stops
// (deactivated, disabled or destroyed). The list keeps the order in which its members were first
// awoken, which is creation order within a build.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/Component.h"

namespace pb {

class LiveListBase {
 public:
  virtual ~LiveListBase() = default;
};

template <class T>
class LiveList final : public LiveListBase {
 public:
  // Room for a scene's worth from the start, so a match's comings and goings do not grow it.
  LiveList() { items_.reserve(64); }
  /// Members in awake order.
  std::span<T* const> items() const { return items_; }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

  void add(T* item) {
    const auto at = std::lower_bound(items_.begin(), items_.end(), item, before);
    if (at != items_.end() && *at == item) return;
    items_.insert(at, item);
  }
  void remove(T* item) {
    const auto at = std::lower_bound(items_.begin(), items_.end(), item, before);
    if (at != items_.end() && *at == item) items_.erase(at);
  }

 private:
  static bool before(const T* a, const T* b) { return a->awake_order() < b->awake_order(); }
  std::vector<T*> items_;
};

}  // namespace pb
