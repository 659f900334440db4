/*
 * Wraps one callable by building it in a fixed buffer and remembering two plain function pointers
 * made for its exact type, one that calls it and one that moves or destroys it. Construction sets
 * both pointers and reset clears both, so a null call pointer means empty. Moving hands over the
 * callable and leaves the source empty.
 */
#pragma once
// A move-only callable with its storage inside the object: no heap allocation, ever. Callables
// larger than the capacity are rejected at compile time.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace pb {

template <class Signature, std::size_t Capacity = 48>
class InplaceFunction;

template <class R, class... Args, std::size_t Capacity>
class InplaceFunction<R(Args...), Capacity> {
 public:
  InplaceFunction() = default;
  InplaceFunction(std::nullptr_t) {}

  // Leaves out InplaceFunction itself; otherwise copying a non-const one would match here and nest
  // it instead of hitting the deleted copy.
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, InplaceFunction>>>
  InplaceFunction(F&& f) {  // NOLINT(google-explicit-constructor): behaves like std::function
    using Fn = std::decay_t<F>;
    static_assert(sizeof(Fn) <= Capacity, "callable too large for InplaceFunction");
    static_assert(alignof(Fn) <= alignof(std::max_align_t));
    ::new (static_cast<void*>(storage_)) Fn(std::forward<F>(f));
    call_ = [](void* s, Args&&... args) -> R {
      return (*static_cast<Fn*>(s))(std::forward<Args>(args)...);
    };
    // One function does both jobs: with a null dst it only destroys src, otherwise it moves src
    // into dst first.
    manage_ = [](void* dst, void* src) {
      auto* from = static_cast<Fn*>(src);
      if (dst) ::new (dst) Fn(std::move(*from));
      from->~Fn();
    };
  }

  InplaceFunction(InplaceFunction&& other) noexcept { take(other); }
  InplaceFunction& operator=(InplaceFunction&& other) noexcept {
    if (this != &other) {
      reset();
      take(other);
    }
    return *this;
  }
  InplaceFunction(const InplaceFunction&) = delete;
  InplaceFunction& operator=(const InplaceFunction&) = delete;
  ~InplaceFunction() { reset(); }

  explicit operator bool() const { return call_ != nullptr; }

  // Must not be called while empty, since call_ is then null.
  R operator()(Args... args) { return call_(storage_, std::forward<Args>(args)...); }

  void reset() {
    if (manage_) manage_(nullptr, storage_);
    call_ = nullptr;
    manage_ = nullptr;
  }

 private:
  void take(InplaceFunction& other) {
    if (!other.call_) return;
    other.manage_(storage_, other.storage_);
    call_ = other.call_;
    manage_ = other.manage_;
    // The callable in other is already destroyed, so clearing its pointers keeps its destructor
    // from destroying it again.
    other.call_ = nullptr;
    other.manage_ = nullptr;
  }

  alignas(std::max_align_t) unsigned char storage_[Capacity];
  R (*call_)(void*, Args&&...) = nullptr;
  void (*manage_)(void*, void*) = nullptr;
};

}  // namespace pb
