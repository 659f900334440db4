#pragma once
// Player controls as actions, not devices. Devices (keyboard, mouse, gamepad, touch) and the
// headless autopilot write actions here; game code reads them. One Input per world, found with
// Input::of(world); a world without one reads every action as idle.
#include <array>
#include <cstdint>

#include <glm/vec2.hpp>

#include "platform/core/World.h"
#include "platform/input/TouchControls.h"

namespace pb {

enum class Action : std::uint8_t { Fire, Run, Pause, Count };
enum class Axis : std::uint8_t {
  Move,  // x: strafe right, y: forward; each in -1..1
  Look,  // degrees this frame: x yaw right, y pitch up
  Count
};

class Input : public System {
 public:
  explicit Input(World& world);
  ~Input() override;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  /// The world's Input, or a shared idle one when the world has none.
  static const Input& of(const World& world);

  bool held(Action a) const { return held_[index(a)]; }
  /// True in the frame the action went from released to held.
  bool pressed(Action a) const { return pressed_[index(a)]; }
  glm::vec2 axis(Axis a) const { return axes_[static_cast<std::size_t>(a)]; }

  void set_held(Action a, bool held);
  void set_axis(Axis a, glm::vec2 value) { axes_[static_cast<std::size_t>(a)] = value; }
  /// Whether a gamepad is plugged in (the devices say), for help that names its controls.
  bool gamepad_connected() const { return gamepad_connected_; }
  void set_gamepad_connected(bool connected) { gamepad_connected_ = connected; }

  /// Everything a frame's readers see: held and pressed actions (a bit each, by Action) and the
  /// axes. A replay writes back what was read, frame by frame.
  struct State {
    std::uint8_t held = 0;
    std::uint8_t pressed = 0;
    glm::vec2 move{0.0f};
    glm::vec2 look{0.0f};
  };
  State state() const;
  void set_state(const State& s);

  /// The on-screen touch controls as the devices left them this frame, for drawing.
  const TouchView& touch() const { return touch_; }
  void set_touch(const TouchView& view) { touch_ = view; }

  /// Edges last one frame; Look is a per-frame amount and resets too.
  void frame_update(float dt) override;

 private:
  Input() = default;  // the idle stand-in: in no world
  static std::size_t index(Action a) { return static_cast<std::size_t>(a); }
  World* world_ = nullptr;
  std::array<bool, static_cast<std::size_t>(Action::Count)> held_{};
  std::array<bool, static_cast<std::size_t>(Action::Count)> pressed_{};
  std::array<glm::vec2, static_cast<std::size_t>(Axis::Count)> axes_{};
  bool gamepad_connected_ = false;
  TouchView touch_;
};

}  // namespace pb
