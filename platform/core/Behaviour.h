#pragma once
// Base of the game's behaviours: frame calls, contacts, routines and delayed calls.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Contact.h"
#include "platform/core/InplaceFunction.h"
#include "platform/core/Routine.h"

namespace pb {

class Time;
class Random;

using InvokeId = std::uint64_t;
using DelayedCall = InplaceFunction<void(), 48>;

class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  bool is_active_and_enabled() const { return is_live(); }

  // The frame steps. A kind overrides those it needs; overrides never call these base versions:
  // the base version tells the world that this behaviour has no such step, and the world stops
  // calling it there, so the many behaviours without one cost the frame nothing.
  /// Once, before the first update of this behaviour.
  virtual void start() {}
  /// Once a frame while live.
  virtual void update();
  /// Once a frame after every update and routine.
  virtual void late_update();
  /// Once per fixed step while live, before physics steps.
  virtual void fixed_update();
  /// The first time its object touches another collider; again only after they separated.
  virtual void on_contact(const Contact&) {}

  /// Runs the routine to its first wait now, then once a frame; ends when this behaviour's
  /// object is deactivated or destroyed. Needs an enabled behaviour on an active object (its own
  /// awake counts); otherwise logs and drops it.
  RoutineId start_routine(Routine routine);
  void stop_routine(RoutineId id);
  void stop_all_routines();

  /// Calls `call` after `delay` seconds of scaled time. Runs even while the object is inactive;
  /// dropped when the object is destroyed.
  InvokeId invoke_after(float delay, DelayedCall call);
  void cancel_invoke(InvokeId id);

  const Time& time() const;
  Random& random() const;

 protected:
  bool wants_enabled() const override { return enabled_; }

 private:
  friend class World;
  bool enabled_ = true;
  bool started_ = false;
  std::uint32_t list_index_ = 0;
  std::uint32_t routine_count_ = 0;
};

}  // namespace pb
