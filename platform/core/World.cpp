/*
 * Owns the scene objects and drives their components, delayed calls, routines and scene changes
 * through one frame step. Each frame runs fixed updates, starts, updates, delayed calls, routines
 * and late updates, then frees what was marked for destruction and switches scene if asked.
 * Behaviours are found through bit sets indexed by list_index_; a destroyed one leaves a null hole
 * until compact renumbers the lists. While a build is open, awake calls are queued and run when
 * the outermost build ends. Callbacks may add, stop or destroy things in the middle of a pass, so
 * loops go by index and removal is mostly a mark that a later sweep acts on.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <atomic>
#include <bit>

#include "platform/core/Log.h"

namespace pb {

// Scheduling record of one running routine (its top frame and the frame now waiting).
struct RoutineState : SmallAllocated {
  World* world = nullptr;
  RoutineId id = 0;
  Behaviour* owner = nullptr;
  // The outermost frame, owned by this record. A null top means the routine is over and the record
  // only waits for resume_routines to delete it.
  Routine::Handle top;
  // The innermost frame, the one to resume. It moves down when a sub-routine is awaited and back
  // up when that one ends.
  Routine::Handle leaf;
  RoutineWait wait;
  // True while the routine's code is on the call stack. Its frame must not be destroyed then, so a
  // stop only sets cancelled and the code that resumed it cleans up.
  bool running = false;
  bool cancelled = false;
};

namespace {

// Per thread: worlds on other threads run apart. The live worlds of this thread, oldest first,
// give the current world back when the current one goes.
thread_local World* g_current = nullptr;
thread_local std::vector<World*> t_worlds;
thread_local detail::LocalTable t_thread_locals;
// Atomic because threads share this counter, unlike the thread-local values above.
std::atomic<std::size_t> g_next_local_index{0};
// Scaled waits resume on the frame whose clock reaches the deadline; the slack absorbs the
// rounding of summed frame times.
constexpr double kClockSlack = 1e-6;
// With the default times, a frame clamped to 1/3 s holds 20 fixed steps of 1/60 s; 8 are run and
// step drops the rest.
constexpr int kMaxFixedStepsPerFrame = 8;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Component, Object, Behaviour glue

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }

Object::Object(World& world, std::string_view name) : world_(world), name_(name) {
  id_ = ObjectRegistry::acquire(this);
}

// Only frees the components, in the order they were attached. on_destroy, the registry release and
// the clearing of list slots are done by World::destroy_now before it deletes the object.
Object::~Object() {
  for (std::size_t i = 0; i < component_count_; ++i) delete components_[i];
}

void Object::attach(Component* c) { world_.attach_component(*this, c); }

void Object::push_component(Component* c) {
  if (component_count_ < inline_components_.size()) {
    inline_components_[component_count_++] = c;
    return;
  }
  // The 17th component copies the sixteen inline ones over first, so the vector holds the complete
  // list from then on.
  if (more_components_.empty())
    more_components_.assign(inline_components_.begin(), inline_components_.begin() + static_cast<std::ptrdiff_t>(component_count_));
  more_components_.push_back(c);
  // Set again after every push, since growing the vector may move its storage.
  components_ = more_components_.data();
  ++component_count_;
}
void Object::set_active(bool active) { world_.set_active(*this, active); }

// Only the flag of the topmost ancestor counts, so moving an object under another root can change
// the answer.
bool Object::is_kept_across_loads() const {
  const Transform* t = &transform_;
  while (t->parent()) t = t->parent();
  return t->object().persistent_;
}

void Behaviour::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before the component is attached there is no object or world to tell; the flag is just stored.
  if (object_) world().refresh_live(*this);
}

RoutineId Behaviour::start_routine(Routine routine) {
  return world().start_routine(*this, std::move(routine));
}
void Behaviour::stop_routine(RoutineId id) { world().stop_routine(id); }
// The base versions of the three update methods take the behaviour out of their own pass.
// attach_component sets every pass bit, so a class without an override is called once and then
// skipped. An override that calls the base version drops out of that pass too.
void Behaviour::update() { world().set_bit(World::kUpdate, list_index_, false); }
void Behaviour::late_update() { world().set_bit(World::kLateUpdate, list_index_, false); }
void Behaviour::fixed_update() { world().set_bit(World::kFixedUpdate, list_index_, false); }
void Behaviour::stop_all_routines() { world().stop_routines(*this); }
InvokeId Behaviour::invoke_after(float delay, DelayedCall call) {
  return world().invoke_after(*this, delay, std::move(call));
}
void Behaviour::cancel_invoke(InvokeId id) { world().cancel_invoke(id); }
const Time& Behaviour::time() const { return world().time(); }
Random& Behaviour::random() const { return world().random(); }

// ---------------------------------------------------------------------------------------------
// Routine plumbing

namespace detail {
// Parks the whole routine: the wait is stored in the shared record and h becomes the frame that
// resume_routines continues once the wait is over.
void suspend_on(Routine::Handle h, const RoutineWait& wait) {
  RoutineState* s = h.promise().state;
  s->wait = wait;
  s->leaf = h;
}
World& world_of(Routine::Handle h) { return *h.promise().state->world; }
double scaled_clock(const World& w) { return w.time().time(); }
double real_clock(const World& w) { return w.time().realtime_since_startup(); }
std::uint64_t frame_of(const World& w) { return w.time().frame_count(); }
}  // namespace detail

// When a sub-routine ends, control passes straight to its caller in the same frame. When the
// outermost frame ends, control returns to whoever resumed it, and that code sees top.done() and
// destroys the frame.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation) {
    p.state->leaf = Handle::from_address(p.continuation.address());
    return p.continuation;
  }
  return std::noop_coroutine();
}

// The child shares the caller's record, so a wait inside it parks the whole routine. The record
// must be linked before the handle is returned, because the child starts running at once and its
// waits reach the world through it.
std::coroutine_handle<> Routine::await_suspend(Handle caller) noexcept {
  promise_type& child = handle_.promise();
  child.state = caller.promise().state;
  child.continuation = caller;
  child.state->leaf = handle_;
  return handle_;
}

// ---------------------------------------------------------------------------------------------
// World

namespace detail {
LocalTable& local_table(World* world) { return world ? world->locals_ : t_thread_locals; }
World* current_world() { return g_current; }
std::size_t next_local_index() { return g_next_local_index++; }
}  // namespace detail

World::World(std::uint64_t seed) : random_(seed) {
  // Room for a busy match's destroys (paint splashes, ragdolls and messages go on timers),
  // delayed calls and routines, so these lists do not grow mid-match.
  pending_destroy_.reserve(256);
  delayed_destroys_.reserve(256);
  invokes_.reserve(256);
  routines_.reserve(256);
  t_worlds.push_back(this);
  g_current = this;
}

World::~World() {
  // The objects' on_destroy calls reach this world's singletons, whichever world was current.
  World* const was_current = g_current;
  g_current = this;
  // The size is read again each time, so roots made by an on_destroy call are destroyed as well.
  // Children go with their root.
  for (std::size_t i = 0; i < objects_.size(); ++i)
    if (Object* o = objects_[i]; o && !o->parent()) destroy_now(*o);
  for (RoutineState* s : routines_) {
    // The owner may already be freed, so the frame is destroyed directly; finish_routine would
    // write to the owner's routine count.
    if (s->top) s->top.destroy();
    delete s;
  }
  locals_.clear();
  t_worlds.erase(std::find(t_worlds.begin(), t_worlds.end(), this));
  // If this world was current, the newest one left on the thread takes over; otherwise the current
  // world stays as it was.
  g_current = was_current != this ? was_current : (t_worlds.empty() ? nullptr : t_worlds.back());
}

World* World::current() { return g_current; }

void World::make_current() { g_current = this; }

Object* World::create_object(std::string_view name, Transform* parent) {
  auto* o = new Object(*this, name);
  o->list_index_ = static_cast<std::uint32_t>(objects_.size());
  objects_.push_back(o);
  ++live_objects_;
  if (parent) {
    o->transform_.parent_ = nullptr;
    // keep_world is false, so the new object keeps its default local pose and sits at the parent's
    // origin.
    o->transform_.set_parent(parent, false);
  }
  // A new object is active itself, so its state in the hierarchy is simply the parent's.
  o->active_in_hierarchy_ = !parent || parent->object().active_in_hierarchy();
  return o;
}

Object* World::instantiate(const Prefab& prefab, Transform* parent) {
  return instantiate(prefab, prefab.position, prefab.rotation, parent);
}

Object* World::instantiate(const Prefab& prefab, glm::vec3 position, glm::quat rotation,
                           Transform* parent) {
  // Keeps a build open until the function returns, so awake finds the tag, layer, pose and
  // everything the builder made in place. If an outer build is open, awake waits for that one.
  BuildScope scope(*this);
  std::string name = prefab.name;
  name += "(Clone)";
  Object* root = create_object(name, parent);
  root->set_tag(prefab.tag);
  root->set_layer(prefab.layer);
  // The pose is in world space even under a parent, which create_object has linked by now.
  root->transform().set_position_and_rotation(position, rotation);
  if (prefab.build) prefab.build(*root);
  return root;
}

void World::attach_component(Object& object, Component* c) {
  c->object_ = &object;
  object.push_component(c);
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    c->behaviour_ = b;
    b->list_index_ = static_cast<std::uint32_t>(behaviours_.size());
    behaviours_.push_back(b);
    // All the bit sets have the same length, so one stands for all. The 65th behaviour finds one
    // word, which covers 64, and gives every set a second.
    if (behaviours_.size() > 64 * behaviour_bits_[kLive].size())
      for (auto& bits : behaviour_bits_) bits.push_back(0);
    for (const Pass pass : {kStart, kFixedUpdate, kUpdate, kLateUpdate}) set_bit(pass, b->list_index_, true);
  }
  // A component on an inactive object gets its awake later, when refresh_hierarchy finds the
  // object active.
  if (!object.active_in_hierarchy_) return;
  if (build_depth_ > 0) {
    // The flag keeps an object with several new components from being queued more than once.
    if (!object.awake_pending_) {
      object.awake_pending_ = true;
      pending_awake_.push_back(&object);
    }
    return;
  }
  // Set before the call, so an awake that leads back into awaken for this object does not run
  // twice.
  c->awoken_ = true;
  c->awake_order_ = next_awake_order_++;
  c->awake();
  refresh_live(*c);
}

void World::end_build() {
  if (--build_depth_ > 0) return;
  // Awake everything the build made, in creation order. Awake may build again (a nested
  // instantiate), so each nesting level drains its own reusable batch.
  if (awake_batches_.size() <= awake_level_) awake_batches_.emplace_back();
  std::vector<Object*>& batch = awake_batches_[awake_level_];
  // Leaves pending_awake_ empty for builds that these awake calls open themselves.
  batch.swap(pending_awake_);
  ++awake_level_;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    Object* o = batch[i];
    o->awake_pending_ = false;
    // An earlier awake in the batch may have destroyed or deactivated this object. If only
    // deactivated, it is awoken when it becomes active again.
    if (!o->pending_destroy_ && o->active_in_hierarchy_) awaken(*o);
  }
  --awake_level_;
  batch.clear();
}

void World::awaken(Object& object) {
  // The count and the array are read afresh each round because awake may add components. Each
  // component is enabled right after its own awake, before the next one wakes; on a reactivation
  // the awoken ones go straight to being enabled.
  for (std::size_t i = 0; i < object.component_count_; ++i) {
    Component* c = object.components_[i];
    if (!c->awoken_) {
      c->awoken_ = true;
      c->awake_order_ = next_awake_order_++;
      c->awake();
    }
    if (!object.active_in_hierarchy_) return;  // awake deactivated its own object
    refresh_live(*c);
  }
}

// The one place where on_enable is called. It compares the wanted state with live_ and acts only
// on a change, so callers may call it freely after touching any of the conditions.
void World::refresh_live(Component& c) {
  const bool live = c.awoken_ && c.object_->active_in_hierarchy_ && !c.object_->pending_destroy_ &&
                    c.wants_enabled();
  if (live == c.live_) return;
  // Stored before the callbacks, so one that leads back here does not repeat itself.
  c.live_ = live;
  if (Behaviour* b = c.behaviour_) set_bit(kLive, b->list_index_, live);
  if (live) {
    c.on_enable();
  } else {
    if (Behaviour* b = c.behaviour_) stop_routines(*b);
    c.on_disable();
  }
}

void World::set_active(Object& object, bool active) {
  if (object.active_self_ == active) return;
  object.active_self_ = active;
  const Object* p = object.parent();
  // Under an inactive parent only active_self_ changes; the object stays inactive in the hierarchy
  // and no callback runs.
  refresh_hierarchy(object, !p || p->active_in_hierarchy_);
}

void World::refresh_after_reparent(Object& object) {
  const Object* p = object.parent();
  refresh_hierarchy(object, !p || p->active_in_hierarchy_);
}

void World::refresh_hierarchy(Object& object, bool parent_active) {
  const bool now = parent_active && object.active_self_;
  if (now != object.active_in_hierarchy_) {
    object.active_in_hierarchy_ = now;
    // During a build the object is queued rather than awoken. Its children queue themselves
    // through the recursion below, after their parent.
    if (now && build_depth_ > 0) {
      if (!object.awake_pending_) {
        object.awake_pending_ = true;
        pending_awake_.push_back(&object);
      }
    } else if (now) {
      awaken(object);
    } else {
      for (std::size_t i = 0; i < object.component_count_; ++i) refresh_live(*object.components_[i]);
    }
  }
  // The flag is read again here because a callback above may have changed it. A child that is
  // itself inactive stays so, and so does everything under it.
  for (Transform* c = object.transform_.first_child(); c; c = c->next_sibling())
    refresh_hierarchy(c->object(), object.active_in_hierarchy_);
}

void World::destroy(Object* object, float delay) {
  if (!object || object->pending_destroy_) return;
  if (delay > 0.0f) {
    // The id is stored, not the pointer, so an object that goes earlier by another route just
    // fails to resolve when the time comes.
    delayed_destroys_.push_back({object->id(), time_.time() + static_cast<double>(delay)});
    return;
  }
  // Only a mark: live behaviours keep getting their updates until flush_destroys, but find no
  // longer returns the object and its delayed calls are skipped.
  object->pending_destroy_ = true;
  pending_destroy_.push_back(object->id());
}

void World::keep_across_loads(Object* object) {
  if (!object) return;
  object->transform().root()->object().persistent_ = true;
}

namespace {

// `object` and everything under it, depth first and parents first.
void collect_subtree(Object& object, std::vector<Object*>& out) {
  out.push_back(&object);
  for (Transform* c = object.transform().first_child(); c; c = c->next_sibling()) collect_subtree(c->object(), out);
}

}  // namespace

void World::destroy_now(Object& root) {
  // In phases over the whole subtree, parents before children each time, as a deactivation goes:
  // every live component is disabled, then every awoken one hears on_destroy, then the objects
  // are freed. So a parent's on_disable and on_destroy find its children still whole, and
  // nothing is freed while a callback of the subtree can still reach it.
  if (destroy_batches_.size() <= destroy_level_) destroy_batches_.emplace_back();
  // Each nesting level has its own list, so a nested destroy_now does not disturb the one being
  // walked here.
  std::vector<Object*>& doomed = destroy_batches_[destroy_level_];
  ++destroy_level_;
  collect_subtree(root, doomed);
  // Marked before any callback runs, so a destroy request for one of these objects from inside a
  // callback does nothing.
  for (Object* o : doomed) o->pending_destroy_ = true;
  for (std::size_t k = 0; k < doomed.size(); ++k) {
    Object& o = *doomed[k];
    for (std::size_t i = 0; i < o.component_count_; ++i) {
      Component* c = o.components_[i];
      if (!c->live_) continue;
      c->live_ = false;
      if (Behaviour* b = c->behaviour_) {
        set_bit(kLive, b->list_index_, false);
        stop_routines(*b);
      }
      c->on_disable();
    }
  }
  for (std::size_t k = 0; k < doomed.size(); ++k) {
    Object& o = *doomed[k];
    // A component that never had its awake gets no on_destroy either.
    for (std::size_t i = 0; i < o.component_count_; ++i)
      if (Component* c = o.components_[i]; c->awoken_) c->on_destroy();
  }
  // Objects a callback made inside the subtree go the same way, each with its own phases.
  for (std::size_t k = 0; k < doomed.size(); ++k)
    for (Transform* c = doomed[k]->transform_.first_child(); c;) {
      Object& child = c->object();
      // Step on first, since destroy_now frees the child and its links.
      c = c->next_sibling();
      if (!child.pending_destroy_) destroy_now(child);
    }
  // Children before parents, each taken out of its parent first.
  for (std::size_t k = doomed.size(); k-- > 0;) {
    Object& o = *doomed[k];
    for (std::size_t i = 0; i < o.component_count_; ++i)
      if (Behaviour* b = o.components_[i]->behaviour_) {
        // A callback above may have started a new routine, because start_routine does not look at
        // pending_destroy_. It has to end before its owner is freed.
        stop_routines(*b);
        behaviours_[b->list_index_] = nullptr;
        set_bit(kLive, b->list_index_, false);
      }
    o.transform_.unlink();
    // The slot is emptied rather than erased, so the indices of the other objects and any loop
    // over the list stay valid.
    objects_[o.list_index_] = nullptr;
    --live_objects_;
    ++holes_;
    // From here on the id no longer resolves, so later lookups skip the object.
    ObjectRegistry::release(o.id_);
    delete &o;
  }
  doomed.clear();
  --destroy_level_;
}

void World::flush_destroys() {
  // on_destroy may destroy more; the list is drained until empty. Entries whose object already
  // went with a destroyed parent no longer resolve and are skipped.
  for (std::size_t i = 0; i < pending_destroy_.size(); ++i)
    if (Object* o = ObjectRegistry::lookup(pending_destroy_[i])) destroy_now(*o);
  pending_destroy_.clear();
}

void World::compact(bool always) {
  // The lists are closed up once their holes make up a quarter of them, not after every destroy:
  // paint splashes come and go many times a second among a thousand objects, and every pass
  // skips the holes anyway.
  if (holes_ == 0 || (!always && holes_ * 4 < objects_.size())) return;
  holes_ = 0;
  std::size_t n = 0;
  for (Object* o : objects_)
    if (o) {
      o->list_index_ = static_cast<std::uint32_t>(n);
      objects_[n++] = o;
    }
  objects_.resize(n);
  n = 0;
  for (std::size_t i = 0; i < behaviours_.size(); ++i)
    if (Behaviour* b = behaviours_[i]) {
      b->list_index_ = static_cast<std::uint32_t>(n);
      for (int pass = 0; pass < kPassCount; ++pass) {
        // Read before slot n is written. As n never exceeds i, no bit is overwritten before it has
        // been read.
        const bool on = (behaviour_bits_[pass][i / 64] >> (i % 64)) & 1;
        set_bit(static_cast<Pass>(pass), n, on);
      }
      behaviours_[n++] = b;
    }
  behaviours_.resize(n);
  for (auto& bits : behaviour_bits_) {
    bits.resize((n + 63) / 64);
    // Clears stale bits past the end: for n = 70 the last word keeps its low 6 bits. A newly
    // attached behaviour does not reset its live bit, so a leftover one would stand in its slot.
    if (n % 64) bits.back() &= ~std::uint64_t(0) >> (64 - n % 64);
  }
}

// Returns the earliest created match, since compact keeps the order. Inactive objects are not
// found.
Object* World::find(std::string_view name) const {
  for (Object* o : objects_)
    if (o && !o->pending_destroy_ && o->active_in_hierarchy_ && o->name_ == name) return o;
  return nullptr;
}

Object* World::find_with_tag(std::string_view tag) const {
  for (Object* o : objects_)
    if (o && !o->pending_destroy_ && o->active_in_hierarchy_ && o->tag_ == tag) return o;
  return nullptr;
}

void World::remove_system(System* system) { std::erase(systems_, system); }

// ---------------------------------------------------------------------------------------------
// Frame

template <class Call>
void World::each_live_behaviour(Pass pass, std::size_t count, Call call) {
  // From one live bit to the next: most behaviours are pooled and inactive. The bits are read
  // afresh after each call, so a behaviour made live by an earlier one in this pass is still
  // called, and one taken out of play before its turn is not.
  std::size_t i = 0;
  for (;;) {
    // A fixed count leaves out behaviours added during the pass; kGrowing takes them in.
    const std::size_t n = count == kGrowing ? behaviours_.size() : count;
    if (i >= n) return;
    const std::size_t w = i / 64;
    // The shift masks off slots already visited: at i = 70 it clears the low 6 bits of word 1,
    // slots 64 to 69.
    const std::uint64_t word =
        behaviour_bits_[kLive][w] & behaviour_bits_[pass][w] & (~std::uint64_t(0) << (i % 64));
    if (word == 0) {
      i = (w + 1) * 64;
      continue;
    }
    const std::size_t k = w * 64 + static_cast<std::size_t>(std::countr_zero(word));
    // The word may also hold bits of behaviours added after the count was taken.
    if (k >= n) return;
    if (Behaviour* b = behaviours_[k]; b && b->live_) call(*b);
    i = k + 1;
  }
}

void World::step(double real_dt) {
  g_current = this;
  time_.begin_frame(real_dt);

  // Uses scaled time, so a paused game builds up no fixed steps. At the default 1/60 s step, a
  // 1/30 s frame runs two, while frames of 1/144 s give the first in the third frame.
  fixed_accumulator_ += time_.delta_time();
  const double fixed = time_.fixed_delta_time();
  int fixed_steps = 0;
  while (fixed_accumulator_ + kClockSlack >= fixed && fixed_steps < kMaxFixedStepsPerFrame) {
    fixed_accumulator_ -= fixed;
    ++fixed_steps;
    each_live_behaviour(kFixedUpdate, behaviours_.size(), [](Behaviour& b) {
      // Start comes later in the frame, so a behaviour's first fixed update is in the frame after
      // its start at the earliest.
      if (b.started_) b.fixed_update();
    });
    for (System* s : systems_) s->fixed_step(time_.fixed_delta_time());
  }
  if (fixed_steps == kMaxFixedStepsPerFrame && fixed_accumulator_ > fixed)
    fixed_accumulator_ = 0.0;  // fell behind: drop the backlog rather than spiral

  // Start: behaviours that start during this pass (made by another's start) start too.
  each_live_behaviour(kStart, kGrowing, [this](Behaviour& b) {
    if (!b.started_) {
      // Flag and bit change before the call, so start runs once whatever it triggers. A behaviour
      // that is not live keeps its bit and starts when it becomes live.
      b.started_ = true;
      set_bit(kStart, b.list_index_, false);
      b.start();
    }
  });
  {
    each_live_behaviour(kUpdate, behaviours_.size(), [](Behaviour& b) {
      if (b.started_) b.update();
    });
  }
  for (System* s : systems_) s->frame_update(time_.delta_time());

  run_invokes();
  resume_routines();

  {
    each_live_behaviour(kLateUpdate, behaviours_.size(), [](Behaviour& b) {
      if (b.started_) b.late_update();
    });
  }

  // Runs after every pass, so an object marked during the frame can still be reached until here.
  flush_destroys();

  if (!pending_scene_.empty()) {
    std::string name;
    // Emptied before the switch, so a load requested by on_destroy or by the new scene's awake is
    // kept for the next frame.
    name.swap(pending_scene_);
    if (pending_async_) pending_async_.reset();
    switch_scene(name);
  } else if (pending_async_) {
    AsyncOperation& op = *pending_async_;
    ++op.frames_;
    // Progress goes 0.3, 0.6, 0.9, so the switch comes in the third frame at the earliest and
    // waits at 0.9 while activation is not allowed.
    op.progress_ = std::min(0.9f, 0.3f * static_cast<float>(op.frames_));
    if (op.progress_ >= 0.9f && op.allow_scene_activation) {
      // Taken out of the member first, so an async load begun during the switch is not lost.
      auto held = std::move(pending_async_);
      switch_scene(held->scene_);
      held->progress_ = 1.0f;
      held->done_ = true;
    }
  }
  compact();
}

// ---------------------------------------------------------------------------------------------
// Delayed calls

InvokeId World::invoke_after(Behaviour& owner, float delay, DelayedCall call) {
  const InvokeId id = next_invoke_id_++;
  // Due on the scaled clock, so a delayed call stands still while the game is paused.
  invokes_.push_back({id, owner.object().id(), time_.time() + static_cast<double>(delay),
                      std::move(call), false});
  return id;
}

void World::cancel_invoke(InvokeId id) {
  // Only marked here, because the cancel may come from a call that run_invokes is making while it
  // walks the list.
  for (Invoke& i : invokes_)
    if (i.id == id) i.dead = true;
}

void World::run_invokes() {
  const double now = time_.time() + kClockSlack;
  // Delayed destroys first: they only mark objects for the end of the frame.
  if (!delayed_destroys_.empty()) {
    std::size_t keep = 0;
    for (std::size_t i = 0; i < delayed_destroys_.size(); ++i) {
      DelayedDestroy d = delayed_destroys_[i];
      if (d.due <= now) {
        if (Object* o = ObjectRegistry::lookup(d.object)) destroy(o);
      } else {
        delayed_destroys_[keep++] = d;
      }
    }
    delayed_destroys_.resize(keep);
  }
  if (invokes_.empty()) return;
  const std::size_t n = invokes_.size();
  // Due calls run in the order they were requested, not by due time. Those added meanwhile lie
  // past n and wait for the next frame.
  for (std::size_t i = 0; i < n; ++i) {
    if (invokes_[i].dead || invokes_[i].due > now) continue;
    invokes_[i].dead = true;
    Object* owner = ObjectRegistry::lookup(invokes_[i].owner);
    // Only destruction drops a call; an owner that is merely inactive still gets it.
    if (!owner || owner->pending_destroy_) continue;
    DelayedCall call = std::move(invokes_[i].call);  // the call may add invokes and move the vector
    call();
  }
  std::erase_if(invokes_, [](const Invoke& i) { return i.dead; });
}

// ---------------------------------------------------------------------------------------------
// Routines

RoutineId World::start_routine(Behaviour& owner, Routine routine) {
  // The world owns the frame from here, so the early exit below has to destroy it by hand.
  Routine::Handle h = routine.release();
  if (!h) return 0;
  // Live, or about to be: a behaviour may start routines from its own awake.
  const Object& o = owner.object();
  if (!o.active_in_hierarchy_ || !owner.enabled_) {
    log::warning("Routine not started: '" + o.name() + "' is inactive");
    h.destroy();
    return 0;
  }
  auto* s = new RoutineState;
  s->world = this;
  s->id = next_routine_id_++;
  s->owner = &owner;
  s->top = h;
  s->leaf = h;
  // Must be set before the first resume, since the routine's waits read it.
  h.promise().state = s;
  ++owner.routine_count_;
  routines_.push_back(s);
  const RoutineId id = s->id;
  s->running = true;
  s->leaf.resume();
  s->running = false;
  // A routine that ends without waiting is finished at once. Its id is still returned, and
  // stopping it later does nothing.
  if (s->top.done() || s->cancelled) finish_routine(s);
  return id;
}

// Frees the frame but not the record, because callers may be looping over routines_. The owner
// must still be alive, as its count is lowered; a second call returns at once.
void World::finish_routine(RoutineState* s) {
  if (!s->top) return;
  s->top.destroy();
  s->top = {};
  s->leaf = {};
  s->cancelled = true;
  --s->owner->routine_count_;
}

void World::stop_routine(RoutineId id) {
  for (RoutineState* s : routines_)
    if (s->id == id && !s->cancelled && s->top) {
      s->cancelled = true;
      if (!s->running) finish_routine(s);
    }
}

void World::stop_routines(Behaviour& owner) {
  // The count spares a scan of all routines for the many behaviours that have none.
  if (owner.routine_count_ == 0) return;
  for (RoutineState* s : routines_)
    if (s->owner == &owner && s->top) {
      s->cancelled = true;
      if (!s->running) finish_routine(s);
    }
}

void World::resume_routines() {
  // Routines started during this pass have already run to their first wait, so they are left for
  // the next frame.
  const std::size_t n = routines_.size();
  const double scaled = time_.time() + kClockSlack;
  const double real = time_.realtime_since_startup() + kClockSlack;
  const std::uint64_t frame = time_.frame_count();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineState* s = routines_[i];
    if (!s->top || s->cancelled) continue;
    const RoutineWait& w = s->wait;
    bool ready = false;
    switch (w.kind) {
      case RoutineWait::Kind::None: ready = true; break;
      case RoutineWait::Kind::ScaledTime: ready = w.until_time <= scaled; break;
      case RoutineWait::Kind::RealTime: ready = w.until_time <= real; break;
      // A wait begun in the update of frame 10 is not ready in that frame's pass, as 10 > 10 is
      // false; it resumes in frame 11.
      case RoutineWait::Kind::NextFrame: ready = frame > w.after_frame; break;
      case RoutineWait::Kind::Until: ready = w.predicate(w.context); break;
    }
    if (!ready || s->cancelled) continue;
    // Cleared before resuming, because the routine stores its next wait while it runs.
    s->wait = {};
    s->running = true;
    s->leaf.resume();
    s->running = false;
    if (s->top.done() || s->cancelled) finish_routine(s);
  }
  // Drop finished records, keeping the order of the rest.
  std::size_t keep = 0;
  for (RoutineState* s : routines_) {
    if (s->top) routines_[keep++] = s;
    else delete s;
  }
  routines_.resize(keep);
}

// ---------------------------------------------------------------------------------------------
// Scenes

void World::register_scene(std::string_view name, SceneBuilder builder) {
  scene_builders_.insert_or_assign(std::string(name), std::move(builder));
}

bool World::has_scene(std::string_view name) const {
  return scene_builders_.find(name) != scene_builders_.end();
}

std::vector<std::string> World::scene_names() const {
  std::vector<std::string> names;
  for (const auto& [name, builder] : scene_builders_) names.push_back(name);
  return names;
}

void World::load_scene(std::string_view name) {
  if (!has_scene(name)) {
    log::error("Scene '" + std::string(name) + "' cannot be loaded: no such scene");
    return;
  }
  // Just noted; step switches at the end of the frame, and a later request in the same frame
  // replaces this one.
  pending_scene_ = name;
}

std::shared_ptr<AsyncOperation> World::load_scene_async(std::string_view name) {
  if (!has_scene(name)) {
    log::error("Scene '" + std::string(name) + "' cannot be loaded: no such scene");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  op->scene_ = name;
  pending_async_ = op;
  return op;
}

void World::load_scene_now(std::string_view name) {
  if (!has_scene(name)) {
    log::error("Scene '" + std::string(name) + "' cannot be loaded: no such scene");
    return;
  }
  g_current = this;
  // Switches before returning instead of at the end of a step, so the old scene's objects are
  // freed during this call.
  switch_scene(std::string(name));
}

// Puts back the clock, random state and fixed-step remainder that switch_scene recorded; it does
// not load the scene itself.
void World::restore_scene_start(const SceneStart& start) {
  time_.restore(start.clock);
  random_.set_state(start.random);
  fixed_accumulator_ = start.fixed_accumulator;
}

void World::switch_scene(const std::string& name) {
  // Everything not kept across loads goes, with its on_destroy.
  const std::size_t n = objects_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Object* o = objects_[i];
    if (o && !o->parent() && !o->persistent_) destroy_now(*o);
  }
  // Also takes objects that the on_destroy calls above marked for destruction.
  flush_destroys();
  compact(true);
  scene_name_ = name;
  scene_start_.scene = name;
  ++scene_start_.load_number;
  // Recorded after the old scene is gone and before the builder runs, so random draws made by
  // on_destroy are already counted and the builder's own draws follow from this state.
  scene_start_.clock = time_.clock();
  scene_start_.random = random_.state();
  scene_start_.fixed_accumulator = fixed_accumulator_;
  const auto it = scene_builders_.find(name);
  // One build spans the whole scene, so no object wakes before the builder has made them all.
  BuildScope scope(*this);
  // The name is known to exist, since each way of requesting a load checks has_scene first.
  it->second(*this);
}

}  // namespace pb
