#pragma once
// State that belongs to a world: the game's scene singletons, its session record, its save record,
// its data folder. Two worlds never share it, even when they are stepped in turn on one thread.
//
//   static pb::WorldLocal<pb::Handle<GameHandler>> instance;   // one handle per world
//   instance.in(world()) = this;                               // from inside the world
//   GameHandler* h = instance->get();                          // in World::current()
//
// A value is made on first use in each world. With `Inherit::ThreadValue` it starts as a copy of
// the thread's own value (the one used while no world is current), so a record set up before the
// world was made (a shared_ptr, say) is the one the world sees until the world replaces it; with
// `Inherit::Nothing` it starts default-constructed.
//
// Lookup is an index into a small table held by the world: cheap enough for every bot every frame.
#include <cstddef>
#include <memory>
#include <vector>

namespace pb {

class World;

namespace detail {

struct LocalValueBase {
  virtual ~LocalValueBase() = default;
};

template <class T>
struct LocalValue final : LocalValueBase {
  template <class... Args>
  explicit LocalValue(Args&&... args) : value(std::forward<Args>(args)...) {}
  T value;
};

/// The values of one world (or of one thread outside any world), by WorldLocal index.
class LocalTable {
 public:
  LocalTable() = default;
  LocalTable(const LocalTable&) = delete;
  LocalTable& operator=(const LocalTable&) = delete;
  ~LocalTable() { clear(); }

  LocalValueBase* find(std::size_t index) const {
    return index < values_.size() ? values_[index].get() : nullptr;
  }
  LocalValueBase* put(std::size_t index, std::unique_ptr<LocalValueBase> value) {
    if (values_.size() <= index) values_.resize(index + 1);
    values_[index] = std::move(value);
    return values_[index].get();
  }
  /// Drops every value, the latest made first (later values may refer to earlier ones).
  void clear() {
    while (!values_.empty()) {
      std::unique_ptr<LocalValueBase> last = std::move(values_.back());
      values_.pop_back();
      last.reset();
    }
  }

 private:
  std::vector<std::unique_ptr<LocalValueBase>> values_;
};

/// The table of `world`, or of the calling thread for nullptr.
LocalTable& local_table(World* world);
/// The world the calling thread runs (World::current()).
World* current_world();
std::size_t next_local_index();

}  // namespace detail

enum class Inherit { Nothing, ThreadValue };

template <class T>
class WorldLocal {
 public:
  /// `initial` makes the first value where nothing is inherited (default construction without).
  explicit WorldLocal(Inherit inherit = Inherit::Nothing, T (*initial)() = nullptr)
      : index_(detail::next_local_index()), inherit_(inherit), initial_(initial) {}
  WorldLocal(const WorldLocal&) = delete;
  WorldLocal& operator=(const WorldLocal&) = delete;

  /// The value of `world`.
  T& in(World& world) const { return at(&world); }
  /// The value of the calling thread's current world, or the thread's own when none is current.
  T& get() const { return at(detail::current_world()); }
  /// The calling thread's own value, used while no world is current.
  T& thread_value() const { return at(nullptr); }

  T& operator*() const { return get(); }
  T* operator->() const { return &get(); }
  WorldLocal& operator=(T value) {
    get() = std::move(value);
    return *this;
  }

 private:
  T& at(World* world) const {
    detail::LocalTable& table = detail::local_table(world);
    if (detail::LocalValueBase* v = table.find(index_)) return static_cast<detail::LocalValue<T>*>(v)->value;
    std::unique_ptr<detail::LocalValueBase> made;
    if (world && inherit_ == Inherit::ThreadValue)
      made = std::make_unique<detail::LocalValue<T>>(thread_value());
    else if (initial_)
      made = std::make_unique<detail::LocalValue<T>>(initial_());
    else
      made = std::make_unique<detail::LocalValue<T>>();
    return static_cast<detail::LocalValue<T>*>(table.put(index_, std::move(made)))->value;
  }

  std::size_t index_;
  Inherit inherit_;
  T (*initial_)();
};

/// A world-local shared record used like a pointer: `Record->field`, `*Record`, `Record = ...`.
template <class T>
class WorldShared {
 public:
  explicit WorldShared(Inherit inherit = Inherit::ThreadValue, std::shared_ptr<T> (*initial)() = nullptr)
      : value_(inherit, initial) {}

  std::shared_ptr<T>& ptr() const { return value_.get(); }
  std::shared_ptr<T>& in(World& world) const { return value_.in(world); }
  T* get() const { return ptr().get(); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  WorldShared& operator=(std::shared_ptr<T> record) {
    ptr() = std::move(record);
    return *this;
  }

 private:
  WorldLocal<std::shared_ptr<T>> value_;
};

}  // namespace pb
