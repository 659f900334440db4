#include "platform/core/Handle.h"

#include "platform/core/Object.h"

namespace pb {

std::vector<ObjectRegistry::Slot>& ObjectRegistry::slots() {
  // One table per thread: each thread runs worlds of its own, and handles never cross threads.
  static thread_local std::vector<Slot> all(1);  // slot 0 stays empty
  return all;
}

std::uint32_t& ObjectRegistry::free_head() {
  static thread_local std::uint32_t head = 0;
  return head;
}

ObjectId ObjectRegistry::acquire(Object* object) {
  auto& s = slots();
  std::uint32_t index = free_head();
  if (index != 0) {
    free_head() = s[index].next_free;
  } else {
    index = static_cast<std::uint32_t>(s.size());
    s.emplace_back();
  }
  s[index].object = object;
  return {index, s[index].generation};
}

void ObjectRegistry::release(ObjectId id) {
  auto& s = slots();
  if (id.slot == 0 || id.slot >= s.size() || s[id.slot].generation != id.generation) return;
  s[id.slot].object = nullptr;
  ++s[id.slot].generation;
  s[id.slot].next_free = free_head();
  free_head() = id.slot;
}

ObjectId object_id_of(const Object* object) { return object ? object->id() : ObjectId{}; }

}  // namespace pb
