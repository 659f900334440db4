#pragma once
// A scene object: name, tag, layer, active flag, transform and components. Objects are made and
// destroyed through their World; the object owns its components.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SmallAlloc.h"
#include "platform/core/Transform.h"

namespace pb {

class World;

class Object final : public SmallAllocated {
 public:
  /// Components kept inside the object itself; more move the whole list to the heap.
  static constexpr int kInlineComponents = 16;

  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  World& world() const { return world_; }
  ObjectId id() const { return id_; }

  const std::string& name() const { return name_; }
  void set_name(std::string_view name) { name_.assign(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string_view tag) { tag_.assign(tag); }
  bool compare_tag(std::string_view tag) const { return tag_ == tag; }
  /// Physics layer [Limit: 0..31]; values outside are clamped.
  int layer() const { return layer_; }
  void set_layer(int layer) { layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer); }

  bool active_self() const { return active_self_; }
  /// True when this object and every ancestor are active.
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Object* parent() const { return transform_.parent() ? &transform_.parent()->object() : nullptr; }

  /// Adds a component. Inside a build (scene or prefab) its awake waits until the build is done.
  template <class T, class... Args>
  T* add(Args&&... args);
  /// The first component of type T (or derived from it), or nullptr.
  template <class T>
  T* get() const;
  /// The first T on this object or any descendant, depth first.
  template <class T>
  T* get_in_children(bool include_inactive = false) const;
  std::span<Component* const> components() const { return {components_, component_count_}; }

  /// True from the destroy request until the object is gone at the end of the frame.
  bool is_pending_destroy() const { return pending_destroy_; }
  bool is_kept_across_loads() const;

 private:
  friend class World;
  Object(World& world, std::string_view name);
  ~Object();
  void attach(Component* c);
  void push_component(Component* c);

  World& world_;
  ObjectId id_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  bool pending_destroy_ = false;
  bool persistent_ = false;
  bool awake_pending_ = false;
  std::uint32_t list_index_ = 0;
  Transform transform_{*this};
  std::array<Component*, kInlineComponents> inline_components_{};
  std::vector<Component*> more_components_;  // every component, once there are more than fit inline
  Component** components_ = inline_components_.data();
  std::size_t component_count_ = 0;
};

template <class T, class... Args>
T* Object::add(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  T* c = new T(std::forward<Args>(args)...);
  attach(c);
  return c;
}

template <class T>
T* Object::get() const {
  for (std::size_t i = 0; i < component_count_; ++i)
    if (auto* t = dynamic_cast<T*>(components_[i])) return t;
  return nullptr;
}

template <class T>
T* Object::get_in_children(bool include_inactive) const {
  if (!include_inactive && !active_in_hierarchy_) return nullptr;
  if (T* t = get<T>()) return t;
  for (Transform* c = transform_.first_child(); c; c = c->next_sibling())
    if (T* t = c->object().get_in_children<T>(include_inactive)) return t;
  return nullptr;
}

template <class T>
Handle<T>::Handle(T* target) {
  if (!target) return;
  if constexpr (std::is_same_v<T, Object>)
    id_ = target->id();
  else
    id_ = target->object().id();
  target_ = target;
}

}  // namespace pb
