#pragma once
// A service the application hands to a world (dialogs, the screen fade, files...), reached by the
// game through one accessor that is never absent:
//
//   1. the service installed on the current world, if one was;
//   2. else the one installed for the calling thread (tests and tools that run one world at a
//      time install theirs here);
//   3. else the built-in stand-in.
//
// Two worlds on one thread, or worlds on many threads, each see their own service; a world given
// none sees its thread's, then the stand-in. Services are not owned: whoever installs one takes
// it out again before it dies (installing nullptr).
//
//   pb::WorldService<DialogService> g_dialogs{&logging_dialogs};
//   DialogService& dialogs() { return g_dialogs.get(); }
#include "platform/core/WorldLocal.h"

namespace pb {

template <class S>
class WorldService {
 public:
  /// `fallback` gives the stand-in of the calling thread.
  explicit WorldService(S& (*fallback)()) : fallback_(fallback) {}
  WorldService(const WorldService&) = delete;
  WorldService& operator=(const WorldService&) = delete;

  S& get() const {
    if (World* w = detail::current_world())
      if (S* own = own_.in(*w)) return *own;
    if (S* thread = own_.thread_value()) return *thread;
    return fallback_();
  }
  /// Installs `service` on `world` alone; nullptr lets the world see its thread's again.
  void set(World& world, S* service) const { own_.in(world) = service; }
  /// Installs `service` for the calling thread's worlds that have none of their own.
  void set_for_thread(S* service) const { own_.thread_value() = service; }
  /// Takes `service` out wherever the calling thread installed it: on `world` and for the thread.
  void forget(World& world, const S* service) const {
    if (own_.in(world) == service) own_.in(world) = nullptr;
    if (own_.thread_value() == service) own_.thread_value() = nullptr;
  }

 private:
  WorldLocal<S*> own_;
  S& (*fallback_)();
};

}  // namespace pb
