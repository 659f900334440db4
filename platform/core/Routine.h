#pragma once
// Routines: C++20 coroutines owned by a behaviour. Starting one runs it to its first wait; the
// world resumes it once a frame (after updates) when its wait is over; it ends when its owner is
// deactivated or destroyed. Waits:
//   co_await pb::seconds(1.5f);            // scaled game time (stands still at time scale 0)
//   co_await pb::realtime_seconds(1.5f);   // unscaled time
//   co_await pb::next_frame();
//   co_await pb::until([&] { return done; });
//   co_await other_routine();              // runs it as a sub-routine and continues when it ends
#include <coroutine>
#include <type_traits>
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/core/SmallAlloc.h"

namespace pb {

class World;
struct RoutineState;

struct RoutineWait {
  enum class Kind : std::uint8_t { None, ScaledTime, RealTime, NextFrame, Until };
  Kind kind = Kind::None;
  double until_time = 0.0;       // seconds on the matching clock
  std::uint64_t after_frame = 0;  // frame number the wait started in
  bool (*predicate)(void*) = nullptr;
  void* context = nullptr;
};

class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;

    static void* operator new(std::size_t bytes) { return small_alloc(bytes); }
    static void operator delete(void* block, std::size_t bytes) noexcept {
      small_free(block, bytes);
    }

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  Handle release() { return std::exchange(handle_, {}); }

  // Awaiting a routine from inside another runs it as part of the caller's routine.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle caller) noexcept;
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

using RoutineId = std::uint64_t;

namespace detail {
void suspend_on(Routine::Handle h, const RoutineWait& wait);
World& world_of(Routine::Handle h);
double scaled_clock(const World& w);
double real_clock(const World& w);
std::uint64_t frame_of(const World& w);
}  // namespace detail

/// Waits `duration` seconds of scaled game time.
struct seconds {
  explicit seconds(float duration_seconds) : duration(duration_seconds) {}
  float duration;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::ScaledTime;
    w.until_time = detail::scaled_clock(detail::world_of(h)) + static_cast<double>(duration);
    detail::suspend_on(h, w);
  }
  void await_resume() const noexcept {}
};

/// Waits `duration` seconds of unscaled time.
struct realtime_seconds {
  explicit realtime_seconds(float duration_seconds) : duration(duration_seconds) {}
  float duration;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::RealTime;
    w.until_time = detail::real_clock(detail::world_of(h)) + static_cast<double>(duration);
    detail::suspend_on(h, w);
  }
  void await_resume() const noexcept {}
};

/// Waits until the next frame's routine pass.
struct next_frame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::NextFrame;
    w.after_frame = detail::frame_of(detail::world_of(h));
    detail::suspend_on(h, w);
  }
  void await_resume() const noexcept {}
};

/// Waits until `predicate()` is true; tested once a frame.
template <class F>
struct until_awaiter {
  F predicate;
  bool await_ready() { return predicate(); }
  void await_suspend(Routine::Handle h) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Until;
    w.predicate = [](void* ctx) { return static_cast<bool>((*static_cast<F*>(ctx))()); };
    w.context = &predicate;
    detail::suspend_on(h, w);
  }
  void await_resume() const noexcept {}
};
template <class F>
until_awaiter<F> until(F predicate) {
  // g++ 12 destroys an awaiter twice when the routine's frame is destroyed while it waits on it
  // (its owner went away). That is harmless only for a predicate with nothing to destroy, so
  // capture pointers or references, never a shared_ptr or a string by value.
  static_assert(std::is_trivially_destructible_v<F>,
                "pb::until: capture pointers or references only; the predicate may be destroyed twice");
  return {std::move(predicate)};
}

}  // namespace pb
