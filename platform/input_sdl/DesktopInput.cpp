#include "platform/input_sdl/DesktopInput.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <glm/geometric.hpp>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/SettingsStore.h"
#include "platform/ui/UiLayout.h"
#include "platform/render_gl/Window.h"
#include "platform/services/ScreenFade.h"
#include "platform/ui/Widgets.h"

namespace pb {
namespace {

constexpr float kStickDeadZone = 0.2f;
constexpr float kTriggerDown = 0.5f;
constexpr const char* kPauseButton = "gamePause";
// Degrees the view turns for each millimetre a finger drags across the screen.
constexpr float kTouchLookDegreesPerMm = 2.5f;
// Gamepad sticks and triggers pushed this far count as the player picking up the pad.
constexpr float kPadTaken = 0.5f;

float axis_value(Sint16 v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

glm::vec2 apply_dead_zone(glm::vec2 stick, float dead) {
  const float length = glm::length(stick);
  if (length <= dead) return glm::vec2(0.0f);
  const float scaled = std::min((length - dead) / (1.0f - dead), 1.0f);
  return stick / length * scaled;
}

DesktopInput::DesktopInput(World& world, Input& input, const InputSettings& settings, render::Window* window)
    : world_(world), input_(input), window_(window) {
  set_settings(settings);
  if (window_ && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    log::warning(std::string("Gamepads are not available: ") + SDL_GetError());
}

DesktopInput::~DesktopInput() {
  for (void* pad : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
  if (window_) {
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
}

glm::vec2 DesktopInput::to_pixels(int x, int y) const {
  glm::vec2 scale{1.0f};
  if (window_) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_->sdl(), &w, &h);
    if (w > 0 && h > 0) scale = screen_ / glm::vec2(static_cast<float>(w), static_cast<float>(h));
  }
  return {static_cast<float>(x) * scale.x, screen_.y - static_cast<float>(y) * scale.y};
}

glm::vec2 DesktopInput::window_size() const {
  if (window_) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_->sdl(), &w, &h);
    if (w > 0 && h > 0) return {static_cast<float>(w), static_cast<float>(h)};
  }
  return screen_;
}

Button* DesktopInput::button_at(glm::vec2 pixels) {
  ui::find_canvases(world_, canvases_);
  return ui::button_at(canvases_, screen_, pixels);
}

Button* DesktopInput::button_under_pointer() { return button_at(pointer_); }

bool DesktopInput::menu_open() {
  ui::find_canvases(world_, canvases_);
  bool open = false;
  ui::walk_ui(canvases_, screen_, [&](const ui::WidgetVisit& w) {
    const Button* b = w.object->get<Button>();
    if (b && b->can_click() && w.object->name() != kPauseButton) open = true;
  });
  return open;
}

// While a screen fade covers the screen the player cannot see what they would press: keys,
// buttons and clicks on the interface wait for the cover to go.
bool DesktopInput::covered() const { return screen_fade().cover().visible(); }

void DesktopInput::press_pause() {
  if (!covered()) navigator_.handle(world_, screen_, ui::NavKey::Cancel);
}

bool DesktopInput::navigate(ui::NavKey key) {
  if (covered()) return false;
  if (key != ui::NavKey::Cancel && !menu_open()) return false;
  return navigator_.handle(world_, screen_, key);
}

void DesktopInput::set_settings(const InputSettings& s) {
  settings_ = s;
  touch_.set_placement({s.touch_swap_sides, s.touch_lift_mm});
  const KeyBindings defaults = default_key_bindings();
  fire_button_ = 0;
  for (std::size_t a = 0; a < kBoundActionCount; ++a) {
    const std::string& name = s.key_bindings[a];
    int code = SDL_GetScancodeFromName(name.c_str());
    const int button = name == "Mouse Left" ? SDL_BUTTON_LEFT
                       : name == "Mouse Middle" ? SDL_BUTTON_MIDDLE
                       : name == "Mouse Right"  ? SDL_BUTTON_RIGHT
                                                : 0;
    if (static_cast<BoundAction>(a) == BoundAction::Fire && button) fire_button_ = button;
    if (code == SDL_SCANCODE_UNKNOWN && !button) {
      log::warning("Key \"" + name + "\" bound to " + bound_action_name(static_cast<BoundAction>(a)) +
                   " is not a key this keyboard knows; using \"" + defaults[a] + "\"");
      code = SDL_GetScancodeFromName(defaults[a].c_str());
      if (static_cast<BoundAction>(a) == BoundAction::Fire && code == SDL_SCANCODE_UNKNOWN) fire_button_ = SDL_BUTTON_LEFT;
    }
    bound_[a] = code;
  }
  fire_key_ = false;
}

bool DesktopInput::press_key(std::string_view name) {
  const SDL_Scancode code = SDL_GetScancodeFromName(std::string(name).c_str());
  if (code == SDL_SCANCODE_UNKNOWN) return false;
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  e.key.state = SDL_PRESSED;
  handle(e);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  handle(e);
  return true;
}

void DesktopInput::set_capture(bool captured) {
  if (captured == captured_) return;
  captured_ = captured;
  fire_mouse_ = false;  // a press that began on a menu does not fire, nor one held into it
  mouse_delta_ = glm::vec2(0.0f);
  if (!window_) return;
  SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
  if (!captured && !touch_mode_) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_->sdl(), &w, &h);
    SDL_WarpMouseInWindow(window_->sdl(), w / 2, h / 2);
    pointer_ = to_pixels(w / 2, h / 2);
  }
}

void DesktopInput::send_touch(TouchPhase phase, int finger, glm::vec2 at) {
  SDL_Event e{};
  e.type = phase == TouchPhase::Down ? SDL_FINGERDOWN : phase == TouchPhase::Move ? SDL_FINGERMOTION : SDL_FINGERUP;
  const glm::vec2 size = window_size();
  e.tfinger.fingerId = finger;
  e.tfinger.x = at.x / size.x;
  e.tfinger.y = at.y / size.y;
  e.tfinger.pressure = phase == TouchPhase::Up ? 0.0f : 1.0f;
  handle(e);
}

void DesktopInput::leave_touch_mode() {
  if (!touch_mode_) return;
  touch_mode_ = false;
  touch_.release_all();
  for (UiFinger& f : ui_fingers_)
    if (Button* b = f.button.get()) b->pressed = false;
  ui_fingers_.clear();
}

void DesktopInput::handle_finger(const SDL_Event& e) {
  // Touches SDL makes up from the mouse are the mouse's; a touchpad moves the pointer instead.
  if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
  // (SDL knows its devices only once its video is up: with no window every finger is taken.)
  if (window_) {
    const SDL_TouchDeviceType type = SDL_GetTouchDeviceType(e.tfinger.touchId);
    if (type == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE || type == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE) return;
  }
  const FingerId id = e.tfinger.fingerId;
  touch_.set_screen(screen_, touch_pixels_per_mm(dpi_, screen_));
  const glm::vec2 at{std::clamp(e.tfinger.x, 0.0f, 1.0f) * screen_.x, (1.0f - std::clamp(e.tfinger.y, 0.0f, 1.0f)) * screen_.y};
  auto ui = std::find_if(ui_fingers_.begin(), ui_fingers_.end(), [id](const UiFinger& f) { return f.id == id; });
  switch (e.type) {
    case SDL_FINGERDOWN:
      touch_mode_ = true;
      if (ui != ui_fingers_.end() || touch_.has_finger(id)) break;  // already down
      // A shown button under the finger takes it, in menus and in play (the pause button).
      if (Button* b = button_at(at); b && b->can_click()) {
        b->pressed = true;
        ui_fingers_.push_back({id, b});
      } else if (!menu_open()) {
        touch_.down(id, at);
        if (touch_.take_pause()) press_pause();
      }
      break;
    case SDL_FINGERMOTION:
      if (ui == ui_fingers_.end()) touch_.move(id, at);  // a button's finger counts where it lifts
      break;
    case SDL_FINGERUP:
      if (ui != ui_fingers_.end()) {
        Handle<Button> pressed = ui->button;
        ui_fingers_.erase(ui);
        // As with the mouse, a tap lands where it began; sliding off the button cancels it.
        if (Button* b = pressed.get()) {
          b->pressed = false;
          if (button_at(at) == b) b->click();
        }
      } else {
        touch_.up(id);
      }
      break;
    default: break;
  }
}

void DesktopInput::handle(const SDL_Event& e) {
  // Any key, mouse or gamepad use puts the touch controls away. Mouse events SDL makes up from
  // touches are left out here and below: the fingers are handled as fingers.
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_MOUSEWHEEL:
    case SDL_CONTROLLERBUTTONDOWN: leave_touch_mode(); break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      leave_touch_mode();
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) return;
      leave_touch_mode();
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (std::abs(axis_value(e.caxis.value)) > kPadTaken) leave_touch_mode();
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: handle_finger(e); return;
    default: break;
  }
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        focused_ = false;
        keys_.fill(false);
        fire_mouse_ = false;
        touch_.release_all();
        // In play, leaving the window pauses the match, as Esc would; a menu already up stays.
        if (!menu_open()) press_pause();
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        focused_ = true;
      } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && window_) {
        screen_ = glm::vec2(window_->drawable_size());  // pointer events after it map to the new size
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      // A settings row waiting for a key takes the next one, whatever it is.
      if (down && !e.key.repeat && settings_store().capturing_key()) {
        const SDL_Scancode pressed = e.key.keysym.scancode;
        settings_store().offer_key(pressed == SDL_SCANCODE_ESCAPE ? "" : SDL_GetScancodeName(pressed));
        return;
      }
      // With a menu up, the arrows and Enter move between buttons and press them.
      if (down && menu_open()) {
        switch (e.key.keysym.scancode) {
          case SDL_SCANCODE_UP: navigate(ui::NavKey::Up); return;
          case SDL_SCANCODE_DOWN: navigate(ui::NavKey::Down); return;
          case SDL_SCANCODE_LEFT: navigate(ui::NavKey::Left); return;
          case SDL_SCANCODE_RIGHT: navigate(ui::NavKey::Right); return;
          case SDL_SCANCODE_RETURN:
          case SDL_SCANCODE_KP_ENTER:
          case SDL_SCANCODE_SPACE:
            if (!e.key.repeat) navigate(ui::NavKey::Accept);
            return;
          default: break;
        }
      }
      // The arrow keys always move; the bound keys (W A S D by default) move too.
      const SDL_Scancode code = e.key.keysym.scancode;
      if (code == SDL_SCANCODE_UP || code == bound(BoundAction::Forward)) keys_[Forward] = down;
      if (code == SDL_SCANCODE_DOWN || code == bound(BoundAction::Back)) keys_[Back] = down;
      if (code == SDL_SCANCODE_LEFT || code == bound(BoundAction::Left)) keys_[Left] = down;
      if (code == SDL_SCANCODE_RIGHT || code == bound(BoundAction::Right)) keys_[Right] = down;
      if (code == SDL_SCANCODE_RSHIFT || code == bound(BoundAction::Run)) keys_[Run] = down;
      if (code == bound(BoundAction::Fire)) fire_key_ = down;
      // Escape always goes back or pauses; a key bound to Pause does the same.
      if (code == SDL_SCANCODE_ESCAPE || code == bound(BoundAction::Pause)) {
        pause_key_ = down;
        if (down && !e.key.repeat) press_pause();
      }
      if (code == bound(BoundAction::FullScreen) && down && !e.key.repeat && window_) {
        window_->toggle_fullscreen();
        settings_store().set_full_screen(window_->fullscreen());
      }
      break;
    }
    case SDL_MOUSEMOTION:
      pointer_ = to_pixels(e.motion.x, e.motion.y);
      if (captured_) mouse_delta_ += glm::vec2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
      break;
    case SDL_MOUSEBUTTONDOWN:
      // A settings row waiting for Fire's key may take a mouse button too.
      if (settings_store().capturing_key() && (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT ||
                                              e.button.button == SDL_BUTTON_MIDDLE)) {
        settings_store().offer_key(e.button.button == SDL_BUTTON_LEFT    ? "Mouse Left"
                                   : e.button.button == SDL_BUTTON_RIGHT ? "Mouse Right"
                                                                         : "Mouse Middle");
        break;
      }
      if (captured_ && e.button.button == fire_button_) {
        fire_mouse_ = true;
        break;
      }
      if (e.button.button != SDL_BUTTON_LEFT) break;
      pointer_ = to_pixels(e.button.x, e.button.y);
      if (captured_) {
        // the left button is not the fire button: nothing to press while playing
      } else if (covered()) {
        // nothing to press under a screen fade
      } else if (Button* b = button_under_pointer(); b && b->can_click()) {
        pressed_ = b;
        b->pressed = true;
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == fire_button_) fire_mouse_ = false;
      if (e.button.button != SDL_BUTTON_LEFT) break;
      pointer_ = to_pixels(e.button.x, e.button.y);
      if (Button* b = pressed_.get()) {
        b->pressed = false;
        // A click lands where it began; sliding off the button before letting go cancels it.
        if (!captured_ && !covered() && button_under_pointer() == b) b->click();
      }
      pressed_.reset();
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (window_) {
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(pad);
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      for (auto it = pads_.begin(); it != pads_.end(); ++it) {
        auto* pad = static_cast<SDL_GameController*>(*it);
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == e.cdevice.which) {
          SDL_GameControllerClose(pad);
          pads_.erase(it);
          break;
        }
      }
      left_stick_ = right_stick_ = glm::vec2(0.0f);
      left_trigger_ = right_trigger_ = 0.0f;
      stick_run_ = false;
      break;
    case SDL_CONTROLLERAXISMOTION: {
      const float v = axis_value(e.caxis.value);
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: left_stick_.x = v; break;
        case SDL_CONTROLLER_AXIS_LEFTY: left_stick_.y = -v; break;  // the pad's y grows downward
        case SDL_CONTROLLER_AXIS_RIGHTX: right_stick_.x = v; break;
        case SDL_CONTROLLER_AXIS_RIGHTY: right_stick_.y = -v; break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: left_trigger_ = std::max(v, 0.0f); break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: right_trigger_ = std::max(v, 0.0f); break;
        default: break;
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_LEFTSTICK) stick_run_ = down;
      if (!down) break;
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_START:
        case SDL_CONTROLLER_BUTTON_B: press_pause(); break;
        case SDL_CONTROLLER_BUTTON_A: navigate(ui::NavKey::Accept); break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: navigate(ui::NavKey::Up); break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: navigate(ui::NavKey::Down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: navigate(ui::NavKey::Left); break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: navigate(ui::NavKey::Right); break;
        default: break;
      }
      break;
    }
    default: break;
  }
}

void DesktopInput::begin_frame(float real_dt) {
  if (window_) {
    screen_ = glm::vec2(window_->drawable_size());
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    // After the events: a resize they carried applies to this frame's pointer and buttons.
    screen_ = glm::vec2(window_->drawable_size());
  }
  input_.set_gamepad_connected(!pads_.empty());
  const bool menu = menu_open();
  set_capture(focused_ && !menu && !touch_mode_);
  if (window_) {
    float dpi = 0.0f;
    const int display = SDL_GetWindowDisplayIndex(window_->sdl());
    dpi_ = display >= 0 && SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0 ? dpi : 0.0f;
  }
  touch_.set_screen(screen_, touch_pixels_per_mm(dpi_, screen_));
  // A menu coming up lets go of the controls: nothing is held when play resumes.
  if (menu) touch_.release_all();
  input_.set_touch(touch_.view(touch_mode_ && !menu));
  const glm::vec2 touch_look = touch_.take_look_mm() * kTouchLookDegreesPerMm;

  Button* under = captured_ ? nullptr : button_under_pointer();
  if (Button* was = hovered_.get(); was && was != under) was->hovered = false;
  hovered_ = under;
  if (under) under->hovered = under->can_click();
  if (!drives_actions_) {
    mouse_delta_ = glm::vec2(0.0f);
    return;
  }

  glm::vec2 move{static_cast<float>(keys_[Right]) - static_cast<float>(keys_[Left]),
                 static_cast<float>(keys_[Forward]) - static_cast<float>(keys_[Back])};
  move += apply_dead_zone(left_stick_, kStickDeadZone);
  move += touch_.move_axis();
  if (glm::dot(move, move) > 1.0f) move = glm::normalize(move);
  input_.set_axis(Axis::Move, move);
  input_.set_held(Action::Run, keys_[Run] || stick_run_ || left_trigger_ > kTriggerDown || touch_.run_on());
  input_.set_held(Action::Fire, (captured_ && (fire_mouse_ || fire_key_)) ||
                                    (!menu && (right_trigger_ > kTriggerDown || touch_.fire_held())));
  input_.set_held(Action::Pause, pause_key_);

  glm::vec2 look{0.0f};
  if (captured_) {
    look = mouse_delta_ * settings_.mouse_sensitivity;
    look.y = settings_.invert_y ? look.y : -look.y;  // the mouse's y grows toward the player
  }
  if (!menu) {
    // Squared response: small deflections aim finely, full ones turn fast.
    const glm::vec2 stick = apply_dead_zone(right_stick_, kStickDeadZone);
    const glm::vec2 curved = stick * glm::length(stick);
    look += curved * settings_.gamepad_look_speed * std::clamp(real_dt, 0.0f, 0.1f) *
            glm::vec2(1.0f, settings_.invert_y ? -1.0f : 1.0f);
    // A finger dragged up looks up, as the mouse does.
    look += touch_look * glm::vec2(1.0f, settings_.invert_y ? -1.0f : 1.0f);
  }
  input_.set_axis(Axis::Look, look);
  mouse_delta_ = glm::vec2(0.0f);
}

}  // namespace pb
