#pragma once
// UI scripts: a text file of steps run against the game, for tests, demos and the documentation's
// pictures. One step a line; '#' starts a comment; blank lines are skipped.
//
//   wait S                        let S seconds of game time pass (unscaled: waits also pass
//                                 while the game is paused or after a match has ended)
//   click NAME                    click the button on the object NAME; fails when there is none
//                                 or it is hidden, covered or not interactable
//   click "Caption"               click the reachable button whose label reads Caption
//   key NAME                      press and release a key (Escape, Return, Up, F11, ...)
//   hold ACTION S                 hold an input action for S seconds: Fire, Run, Pause, or an
//                                 axis as Horizontal=V or Vertical=V (V in -1..1)
//   expect-scene NAME [within S]  the loaded scene is NAME (now, or within S seconds)
//   expect-text "..." [within S]  a shown label reads exactly this
//   expect-save FIELD VALUE       the save file on disk holds VALUE in FIELD (UserCoins,
//                                 isPlayerUnlocked[1], ...)
//   expect-seen TAG [within S]    an active object tagged TAG stands in front of the eye (the
//                                 first live camera), near the middle of its view, within 20
//                                 units and with no collider between them
//   screenshot FILE               write this frame as a PNG once it is drawn (skipped without a
//                                 window); the next step runs in the next frame
//   touch X Y [FINGER]            a finger goes down at X Y and stays down
//   drag X1 Y1 X2 Y2 S [FINGER]   a finger moves from X1 Y1 to X2 Y2 over S seconds, going down
//                                 at X1 Y1 first unless it is down already; it stays down
//   release [FINGER]              the finger is lifted where it is
//
// Touch positions are window pixels from the top left corner; FINGER is 0 to 9, 0 when not
// given. The fingers reach the game as a touchscreen's events do.
//
// Seconds are decimal numbers; S in 0..3600.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace pb {
class Input;
class World;
}  // namespace pb

namespace app {

struct ScriptStep {
  enum class Kind {
    Wait, Click, ClickCaption, Key, Hold, ExpectScene, ExpectText, ExpectSave, ExpectSeen, Screenshot,
    Touch, Drag, Release
  };
  Kind kind = Kind::Wait;
  int line = 0;
  std::string text;      // the step as written
  std::string arg;       // name, caption, key, action, scene, label, field or file
  std::string value;     // expected save value; axis value for a held axis
  double seconds = 0.0;  // wait, hold, drag, or the `within` limit
  glm::vec2 from{0.0f};  // touch and drag (window pixels)
  glm::vec2 to{0.0f};    // drag
  int finger = 0;
};

inline constexpr int kScriptFingers = 10;
enum class FingerPhase { Down, Move, Up };

struct Script {
  std::string path;
  std::vector<ScriptStep> steps;
};

/// Reads a script; nullopt with `error` as "FILE:LINE: what is wrong".
std::optional<Script> parse_script(std::string_view text, const std::string& path, std::string& error);
std::optional<Script> load_script(const std::string& path, std::string& error);

/// Runs a script frame by frame alongside the game loop.
class ScriptRunner {
 public:
  struct Hooks {
    /// Presses a key by name; false for an unknown name.
    std::function<bool(std::string_view)> press_key;
    /// Writes the frame about to be drawn; empty without a window.
    std::function<bool(const std::string& file, std::string& error)> screenshot;
    /// Sends a finger's event at window pixels (origin top left); empty without a touchscreen.
    std::function<void(FingerPhase, int finger, glm::vec2 at)> touch;
    /// Drawable size in pixels, for the reachability of buttons.
    glm::vec2 screen{1280.0f, 720.0f};
  };

  ScriptRunner(pb::World& world, pb::Input& input, Script script, Hooks hooks);

  /// Before the world steps, after the devices wrote this frame's actions: runs every step that
  /// is due and applies held actions. False once the script has ended (passed or failed).
  bool before_step();
  bool done() const { return next_ >= script_.steps.size() || failed_; }
  bool failed() const { return failed_; }
  /// "FILE:LINE: step: why" for the failed step.
  const std::string& failure() const { return failure_; }
  /// Marks the script failed because the game stopped first.
  void game_stopped();
  void set_screen(glm::vec2 pixels) { hooks_.screen = pixels; }
  void set_touch(std::function<void(FingerPhase, int, glm::vec2)> touch) { hooks_.touch = std::move(touch); }

 private:
  void fail(const ScriptStep& step, const std::string& why);
  double now() const;

  pb::World& world_;
  pb::Input& input_;
  Script script_;
  Hooks hooks_;
  std::size_t next_ = 0;
  bool step_started_ = false;
  std::array<bool, kScriptFingers> finger_down_{};
  std::array<glm::vec2, kScriptFingers> finger_at_{};
  double step_began_ = 0.0;
  bool failed_ = false;
  std::string failure_;
};

}  // namespace app
