/*
 * Keeps the state of each action and axis: set_held turns a released-to-held change into an edge
 * that frame_update clears, and the constructor takes the world's input slot only when it is free.
 */
#include "platform/input/Input.h"

namespace pb {

Input::Input(World& world) : world_(&world) {
  world.add_system(this);
  if (!world.input()) world.set_input(this);
}
Input::~Input() {
  if (!world_) return;
  world_->remove_system(this);
  // The system was removed first, so this lookup for a successor cannot find the Input being
  // destroyed.
  if (world_->input() == this) world_->set_input(world_->system<Input>());
}

const Input& Input::of(const World& world) {
  static const Input idle;
  const Input* found = world.input();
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
