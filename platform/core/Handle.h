#pragma once
// Weak references to scene objects and their components. A handle reads as empty once its object
// has been destroyed, so "missing" and "destroyed" are one test: `if (handle)`.
#include <cstdint>
#include <vector>

namespace pb {

class Object;

/// Identity of a scene object: a slot and the generation the slot had when the object took it.
struct ObjectId {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;
  friend bool operator==(ObjectId, ObjectId) = default;
};

/// Table of live objects, one per thread. The worlds of a thread share it: a slot and generation
/// name one object whichever world holds it, and nothing reads slot numbers as game state, so
/// worlds stepped in turn play as they would alone. Slot 0 is never used,
/// so a default ObjectId is empty.
class ObjectRegistry {
 public:
  static ObjectId acquire(Object* object);
  static void release(ObjectId id);
  static Object* lookup(ObjectId id) {
    auto& s = slots();
    return id.slot < s.size() && s[id.slot].generation == id.generation ? s[id.slot].object
                                                                        : nullptr;
  }

 private:
  struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
    std::uint32_t next_free = 0;
  };
  static std::vector<Slot>& slots();
  static std::uint32_t& free_head();
};

ObjectId object_id_of(const Object* object);

/// A weak handle to an object (T = Object) or to one of its components.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target);  // NOLINT(google-explicit-constructor): handles stand in for pointers

  T* get() const { return ObjectRegistry::lookup(id_) ? target_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { *this = Handle(); }
  ObjectId id() const { return id_; }

  friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
  friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }

 private:
  ObjectId id_{};
  T* target_ = nullptr;
};

}  // namespace pb
