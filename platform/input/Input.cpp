/*
 * Holds actions and axes between the devices that write them and the game code that reads them.
 * Readers must run before frame_update, which clears the press edges and Look but leaves held
 * actions and Move.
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
  if (world_->input() == this) world_->set_input(world_->system<Input>());
}

const Input& Input::of(const World& world) {
  static const Input idle;
  const Input* found = world.input();
  return found ? *found : idle;
}

void Input::set_held(Action a, bool held) {
  // A repeated held=true adds no new edge, and a release in the same frame leaves the edge set, so
  // a quick tap is still seen.
  if (held && !held_[index(a)]) pressed_[index(a)] = true;
  held_[index(a)] = held;
}

Input::State Input::state() const {
  State s;
  for (std::size_t i = 0; i < held_.size(); ++i) {
    // Fire and Pause held together set bits 0 and 2, giving 5.
    s.held |= static_cast<std::uint8_t>(held_[i] ? 1u << i : 0u);
    s.pressed |= static_cast<std::uint8_t>(pressed_[i] ? 1u << i : 0u);
  }
  s.move = axes_[static_cast<std::size_t>(Axis::Move)];
  s.look = axes_[static_cast<std::size_t>(Axis::Look)];
  return s;
}

void Input::set_state(const State& s) {
  for (std::size_t i = 0; i < held_.size(); ++i) {
    held_[i] = (s.held >> i) & 1u;
    pressed_[i] = (s.pressed >> i) & 1u;
  }
  axes_[static_cast<std::size_t>(Axis::Move)] = s.move;
  axes_[static_cast<std::size_t>(Axis::Look)] = s.look;
}

void Input::frame_update(float) {
  pressed_.fill(false);
  axes_[static_cast<std::size_t>(Axis::Look)] = {0.0f, 0.0f};
}

}  // namespace pb
