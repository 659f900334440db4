#pragma once
// The world runs the game: it owns the scene objects, steps frames, resumes routines, fires delayed
// calls, destroys objects at the end of the frame and switches scenes.
//
// One frame (World::step), in this order:
//   1. time: clamp the real frame time, apply the time scale
//   2. fixed steps: behaviours' fixed_update, then systems (physics, which reports contacts)
//   3. start of every behaviour that has not started yet
//   4. update of every live behaviour
//   5. systems' frame update (navigation agents, animation)
//   6. delayed calls and delayed destroys that are due
//   7. routines whose wait is over
//   8. late_update of every live behaviour
//   9. destruction of everything destroyed this frame
//  10. scene switch, if one is due
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/LiveList.h"
#include "platform/core/Object.h"
#include "platform/core/Prefab.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/core/WorldLocal.h"

namespace pb {

class Input;
class NavigationSystem;
class PhysicsWorld;

/// Engine services that step with the world (physics, navigation, audio).
class System {
 public:
  virtual ~System() = default;
  /// One fixed step of `dt` scaled seconds.
  virtual void fixed_step(float /*dt*/) {}
  /// Once a frame after behaviours' updates, with the frame time.
  virtual void frame_update(float /*dt*/) {}
};

/// Progress of a background scene load.
class AsyncOperation {
 public:
  /// 0 → 0.9 while loading; held at 0.9 while activation is held back; 1 when done.
  float progress() const { return progress_; }
  bool is_done() const { return done_; }
  /// While false, the load stops at 0.9 and the scene is not switched.
  bool allow_scene_activation = true;
  const std::string& scene() const { return scene_; }

 private:
  friend class World;
  std::string scene_;
  float progress_ = 0.0f;
  int frames_ = 0;
  bool done_ = false;
};

using SceneBuilder = std::function<void(World&)>;

class World {
 public:
  explicit World(std::uint64_t seed = 1);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The world the game runs in on this thread: the one being stepped or built, else the last one
  /// stepped, built, made current or made on this thread that is still alive. Scene singletons
  /// and other WorldLocal state resolve through it.
  static World* current();
  /// Makes this world the thread's current one (stepping and loading a scene do it themselves).
  void make_current();

  // Objects -----------------------------------------------------------------------------------
  Object* create_object(std::string_view name, Transform* parent = nullptr);
  /// Clones a prefab at its own pose.
  Object* instantiate(const Prefab& prefab, Transform* parent = nullptr);
  Object* instantiate(const Prefab& prefab, glm::vec3 position, glm::quat rotation,
                      Transform* parent = nullptr);
  /// Destroys the object and its children at the end of this frame, or after `delay` seconds of
  /// scaled time. Destroying twice is harmless. The whole tree is disabled first, parents before
  /// children as in a deactivation, then each component hears on_destroy in the same order, and
  /// only then are the objects freed.
  void destroy(Object* object, float delay = 0.0f);
  /// Moves the object's root into the set that outlives scene loads.
  void keep_across_loads(Object* object);

  /// The first active object with this name, or nullptr.
  Object* find(std::string_view name) const;
  /// The first active object with this tag, or nullptr.
  Object* find_with_tag(std::string_view tag) const;
  /// The first T on an active object, in the loaded scene or the kept set.
  template <class T>
  T* find_object_of_type() const;
  std::size_t object_count() const { return live_objects_; }
  /// Every object in creation order, nullptr where one was destroyed; the renderer walks this to
  /// read the scene. Valid until the next object is created or the frame ends.
  std::span<Object* const> objects() const { return objects_; }

  /// While a BuildScope lives, new objects and components wait with awake until it ends; then all
  /// of them are awoken before anything else runs. Scene and prefab builds run inside one.
  class BuildScope {
   public:
    explicit BuildScope(World& w) : world_(w) { ++world_.build_depth_; }
    ~BuildScope() { world_.end_build(); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

   private:
    World& world_;
  };

  // Frames ------------------------------------------------------------------------------------
  /// Runs one frame that took `real_dt` seconds of real time.
  void step(double real_dt);
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  /// Systems are not owned; remove one before it dies.
  void add_system(System* system) { systems_.push_back(system); }
  void remove_system(System* system);
  /// The engine services, reached without a search: the first of each kind made for this world
  /// and still alive, or nullptr. The services set these themselves.
  PhysicsWorld* physics() const { return physics_; }
  NavigationSystem* navigation() const { return navigation_; }
  Input* input() const { return input_; }
  void set_physics(PhysicsWorld* service) { physics_ = service; }
  void set_navigation(NavigationSystem* service) { navigation_ = service; }
  void set_input(Input* service) { input_ = service; }
  /// The first system of type T, or nullptr.
  template <class T>
  T* system() const {
    for (System* s : systems_)
      if (auto* t = dynamic_cast<T*>(s)) return t;
    return nullptr;
  }

  /// The live components of kind T (see LiveList.h), made on first use.
  template <class T>
  LiveList<T>& live_list();
  /// The same list, or nullptr when no T has gone live in this world yet.
  template <class T>
  const LiveList<T>* find_live_list() const;

  // Routines and delayed calls ------------------------------------------------------------------
  RoutineId start_routine(Behaviour& owner, Routine routine);
  void stop_routine(RoutineId id);
  void stop_routines(Behaviour& owner);
  std::size_t routine_count() const { return routines_.size(); }
  InvokeId invoke_after(Behaviour& owner, float delay, DelayedCall call);
  void cancel_invoke(InvokeId id);

  // Scenes ------------------------------------------------------------------------------------
  void register_scene(std::string_view name, SceneBuilder builder);
  bool has_scene(std::string_view name) const;
  std::vector<std::string> scene_names() const;
  /// Replaces the scene at the end of this frame. Unknown names are logged and ignored.
  void load_scene(std::string_view name);
  /// Loads in the background; nullptr (and a logged error) for an unknown name.
  std::shared_ptr<AsyncOperation> load_scene_async(std::string_view name);
  /// Builds a scene now, replacing the current one (start-up and tests).
  void load_scene_now(std::string_view name);
  const std::string& scene_name() const { return scene_name_; }

  /// What the world's clock, generator and fixed-step backlog held as the last scene began to be
  /// built (after the old scene was gone): with the same, a fresh world builds the same scene and
  /// plays it the same way. `load_number` counts the scene loads of this world from 1.
  struct SceneStart {
    std::string scene;
    std::uint64_t load_number = 0;
    Time::Clock clock;
    Random::State random;
    double fixed_accumulator = 0.0;
  };
  const SceneStart& scene_start() const { return scene_start_; }
  /// Whether a scene may be switched at the end of the next step (a load is asked for or under way).
  bool scene_switch_pending() const { return !pending_scene_.empty() || pending_async_ != nullptr; }
  /// Puts the clock, generator and backlog of `start` in place; load `start.scene` next.
  void restore_scene_start(const SceneStart& start);

  void quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

 private:
  friend class Object;
  friend class Behaviour;
  friend class Transform;
  friend struct RoutineState;
  friend class Routine;
  friend void detail::suspend_on(Routine::Handle, const RoutineWait&);

  struct Invoke {
    InvokeId id;
    ObjectId owner;
    double due;
    DelayedCall call;
    bool dead;
  };
  struct DelayedDestroy {
    ObjectId object;
    double due;
  };

  void attach_component(Object& object, Component* c);
  void set_active(Object& object, bool active);
  void refresh_hierarchy(Object& object, bool parent_active);
  void refresh_after_reparent(Object& object);
  void refresh_live(Component& c);
  void awaken(Object& object);
  void end_build();
  void destroy_now(Object& object);
  void flush_destroys();
  void compact(bool always = false);
  void switch_scene(const std::string& name);
  void resume_routines();
  void run_invokes();
  void finish_routine(RoutineState* state);

  // First member, so destroyed last: the objects' on_destroy may still read world-local state.
  detail::LocalTable locals_;
  friend detail::LocalTable& detail::local_table(World*);
  Time time_;
  Random random_;
  std::vector<System*> systems_;
  PhysicsWorld* physics_ = nullptr;
  NavigationSystem* navigation_ = nullptr;
  Input* input_ = nullptr;
  std::vector<Object*> objects_;       // creation order; nullptr where destroyed
  std::vector<Behaviour*> behaviours_; // creation order; nullptr where destroyed
  // Beside behaviours_, a bit each, in words of 64, so the frame passes skip the many pooled,
  // inactive behaviours and those without the pass's step without touching them. kLive: the
  // behaviour is live; the others: the pass still calls it (kStart until it has started, the
  // rest until its base version of that step ran).
  enum Pass : std::uint8_t { kLive, kStart, kFixedUpdate, kUpdate, kLateUpdate, kPassCount };
  std::vector<std::uint64_t> behaviour_bits_[kPassCount];
  void set_bit(Pass pass, std::size_t i, bool on) {
    const std::uint64_t bit = std::uint64_t(1) << (i % 64);
    if (on) behaviour_bits_[pass][i / 64] |= bit;
    else behaviour_bits_[pass][i / 64] &= ~bit;
  }
  friend class Behaviour;  // its base steps drop it from their passes
  // Calls `call` for each live behaviour the pass still calls, in list order, among the first
  // `count` (kGrowing: the list as it grows during the pass).
  static constexpr std::size_t kGrowing = static_cast<std::size_t>(-1);
  template <class Call>
  void each_live_behaviour(Pass pass, std::size_t count, Call call);
  std::size_t live_objects_ = 0;
  std::size_t holes_ = 0;  // destroyed objects still holding their places in objects_
  std::vector<ObjectId> pending_destroy_;
  std::vector<DelayedDestroy> delayed_destroys_;
  std::vector<Object*> pending_awake_;
  std::deque<std::vector<Object*>> awake_batches_;  // one per nesting level; deque keeps them put
  std::size_t awake_level_ = 0;
  std::deque<std::vector<Object*>> destroy_batches_;  // one subtree per nesting level of destroy_now
  std::size_t destroy_level_ = 0;
  int build_depth_ = 0;

  std::vector<RoutineState*> routines_;
  RoutineId next_routine_id_ = 1;
  std::vector<Invoke> invokes_;
  InvokeId next_invoke_id_ = 1;

  std::map<std::string, SceneBuilder, std::less<>> scene_builders_;
  std::string scene_name_;
  SceneStart scene_start_;
  std::string pending_scene_;
  std::shared_ptr<AsyncOperation> pending_async_;
  double fixed_accumulator_ = 0.0;
  bool quit_requested_ = false;
  std::uint64_t next_awake_order_ = 1;
  // Keyed by the address of one tag per kind; few kinds, so a flat list.
  std::vector<std::pair<const void*, std::unique_ptr<LiveListBase>>> live_lists_;
  template <class T>
  static const void* live_list_key() {
    static const char key = 0;
    return &key;
  }
};

template <class T>
LiveList<T>& World::live_list() {
  const void* key = live_list_key<T>();
  for (auto& [k, list] : live_lists_)
    if (k == key) return static_cast<LiveList<T>&>(*list);
  live_lists_.emplace_back(key, std::make_unique<LiveList<T>>());
  return static_cast<LiveList<T>&>(*live_lists_.back().second);
}

template <class T>
const LiveList<T>* World::find_live_list() const {
  const void* key = live_list_key<T>();
  for (const auto& [k, list] : live_lists_)
    if (k == key) return static_cast<const LiveList<T>*>(list.get());
  return nullptr;
}

/// Base of a component kind that keeps itself in its world's LiveList<T>. A kind that overrides
/// on_enable or on_disable calls these too.
template <class T>
class Listed : public Component {
 public:
  void on_enable() override { world().template live_list<T>().add(static_cast<T*>(this)); }
  void on_disable() override { world().template live_list<T>().remove(static_cast<T*>(this)); }
};

template <class T>
T* World::find_object_of_type() const {
  for (Object* o : objects_) {
    if (!o || o->pending_destroy_ || !o->active_in_hierarchy()) continue;
    for (Component* c : o->components())
      if (auto* t = dynamic_cast<T*>(c)) return t;
  }
  return nullptr;
}

}  // namespace pb
