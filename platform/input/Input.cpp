#include "platform/input/Input.h"

namespace pb {

Input::Input(World& world) : world_(&world) { world.add_system(this); }
Input::~Input() {
  if (world_) world_->remove_system(this);
}

const Input& Input::of(const World& world) {
  static const Input idle;
  const Input* found = world.system<Input>();
  return found ? *found : idle;
}

void Input::set_held(Action a, bool held) {
  if (held && !held_[index(a)]) pressed_[index(a)] = true;
  held_[index(a)] = held;
}

void Input::frame_update(float) {
  pressed_.fill(false);
  axes_[static_cast<std::size_t>(Axis::Look)] = {0.0f, 0.0f};
}

}  // namespace pb
