/*
 * Turns the text of a UI script into a list of checked steps, then plays that list against a
 * running world one frame at a time. Parsing is all or nothing: each line is split into words and
 * its arguments validated, so the runner can use them without checking again. The runner keeps a
 * cursor to the current step and the time it began. A call to before_step runs steps until one has
 * to wait, one fails, a screenshot is taken or the list ends. Finger positions outlive a step, so
 * a touch, later drags and a release can share one finger.
 */
#include "app/UiScript.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/services/Files.h"
#include "platform/ui/UiNavigation.h"
#include "platform/ui/Widgets.h"
#include "progress/SaveLoadManager.h"

namespace app {
namespace {

// Upper limit, inclusive, for every duration and 'within' limit. The error texts below spell out
// 3600, so they have to change along with it.
constexpr double kMaxSeconds = 3600.0;

// Splits a line into words and "quoted strings" (\" and \\ escape inside quotes).
bool tokenize(std::string_view line, std::vector<std::string>& out, std::vector<bool>& quoted, std::string& error) {
  // The caller reuses both vectors for every line, so they are emptied first. They stay the same
  // length: quoted[i] tells whether out[i] was written in quotes, which later separates click NAME
  // from click "Caption".
  out.clear();
  quoted.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char c = line[i++];
        if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
          word += line[i++];
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          word += c;
        }
      }
      if (!closed) {
        error = "a quoted text is not closed";
        return false;
      }
      // Pushed even when empty, so "" counts as an argument. The closing quote ends the word
      // without needing a space after it: "a"b gives the two words a and b.
      out.push_back(word);
      quoted.push_back(true);
      continue;
    }
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
    out.push_back(word);
    quoted.push_back(false);
  }
  return true;
}

// The whole text must be a number: 0.5 passes, while 5s, inf, nan and -1 are refused. The result
// may have been overwritten even when this returns false, so callers must drop it then.
bool parse_seconds(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(out) && out >= 0.0 && out <= kMaxSeconds;
}

// A window position in pixels: a finite number from 0 to 100000.
bool parse_pixels(const std::string& text, float& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The range test is written as a negation so that NaN, for which every comparison is false, is
  // refused too. Unlike parse_seconds, this leaves the result untouched on failure.
  if (end != text.c_str() + text.size() || !(v >= 0.0 && v <= 100000.0)) return false;
  out = static_cast<float>(v);
  return true;
}

// An optional finger number at w[at]: 0 when missing.
bool parse_finger(const std::vector<std::string>& w, std::size_t at, int& out) {
  out = 0;
  if (w.size() == at) return true;
  // Exactly one more word of exactly one digit is allowed, so 10 or +1 is refused. This keeps the
  // number within the runner's finger arrays, which are indexed with it unchecked.
  if (w.size() != at + 1 || w[at].size() != 1 || w[at][0] < '0' || w[at][0] > '9') return false;
  out = w[at][0] - '0';
  return true;
}

// The label as a person reads it: rich-text tags left out.
std::string plain(std::string_view text) {
  // Drops everything from a '<' to the next '>': "<b>Play</b>" becomes "Play". A '<' with no '>'
  // after it is kept as ordinary text.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      const std::size_t close = text.find('>', i);
      if (close != std::string_view::npos) {
        i = close;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Reads the first label found in the button's children. A button without one gives an empty
// caption.
std::string button_caption(const pb::Object& o) {
  if (const auto* t = o.get_in_children<pb::Text>()) return plain(t->text);
  return {};
}

}  // namespace

// The first bad line ends the parse with its message, so a caller never receives part of a script.
std::optional<Script> parse_script(std::string_view text, const std::string& path, std::string& error) {
  using Kind = ScriptStep::Kind;
  Script script;
  script.path = path;
  std::istringstream in{std::string(text)};
  std::string raw;
  int number = 0;
  std::vector<std::string> w;
  std::vector<bool> quoted;
  while (std::getline(in, raw)) {
    ++number;
    // Lines that end in CR LF keep the CR after getline; left in place it would become part of the
    // last word.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // A '#' outside quotes starts a comment.
    bool in_quotes = false;
    // The comment is cut off before the line is split, so this scan has to follow quotes by
    // itself. It skips the character after a backslash inside quotes, so an escaped quote does not
    // end the quoted text early.
    std::size_t cut = raw.size();
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && in_quotes) {
        ++i;
      } else if (raw[i] == '"') {
        in_quotes = !in_quotes;
      } else if (raw[i] == '#' && !in_quotes) {
        cut = i;
        break;
      }
    }
    const std::string line = raw.substr(0, cut);
    auto bad = [&](const std::string& why) {
      error = path + ":" + std::to_string(number) + ": " + why;
      return std::nullopt;
    };
    std::string why;
    if (!tokenize(line, w, quoted, why)) return bad(why);
    // Blank and comment-only lines add no step but have been counted already, so the numbers in
    // messages match the file.
    if (w.empty()) continue;
    ScriptStep s;
    s.line = number;
    // At least one word was found, so a character that is not a blank exists and the position is
    // valid.
    s.text = line.substr(line.find_first_not_of(" \t"));
    while (!s.text.empty() && (s.text.back() == ' ' || s.text.back() == '\t')) s.text.pop_back();
    const std::string& verb = w[0];
    const std::size_t n = w.size();
    // Optional "within S" at the end of the two expectations that can wait.
    auto within = [&](std::size_t at) -> bool {
      // With no words left the limit keeps the value it had, which the expectations set to -1
      // before calling this. Anything other than exactly two more words is an error.
      if (n == at) return true;
      if (n == at + 2 && w[at] == "within" && parse_seconds(w[at + 1], s.seconds)) return true;
      why = "expected 'within SECONDS' (0 to 3600) after the " + verb + " argument";
      return false;
    };
    if (verb == "wait") {
      if (n != 2 || !parse_seconds(w[1], s.seconds)) return bad("expected 'wait SECONDS' (0 to 3600)");
      s.kind = Kind::Wait;
    } else if (verb == "click") {
      if (n != 2) return bad("expected 'click NAME' or 'click \"Caption\"'");
      // The quotes alone decide whether the argument is an object's name or the caption on the
      // button.
      s.kind = quoted[1] ? Kind::ClickCaption : Kind::Click;
      s.arg = w[1];
    } else if (verb == "key") {
      if (n != 2) return bad("expected 'key NAME', e.g. 'key Escape'");
      s.kind = Kind::Key;
      s.arg = w[1];
    } else if (verb == "hold") {
      if (n != 3 || !parse_seconds(w[2], s.seconds))
        return bad("expected 'hold ACTION SECONDS', e.g. 'hold Fire 2' or 'hold Vertical=1 0.5'");
      s.kind = Kind::Hold;
      s.arg = w[1];
      // "Vertical=1" is split into arg "Vertical" and value "1". The runner tells an axis from a
      // button by value being non-empty, so an empty value after '=' must be refused here. A bare
      // "Horizontal" has no '=' and is reported as an unknown action.
      const auto eq = s.arg.find('=');
      if (eq != std::string::npos) {
        s.value = s.arg.substr(eq + 1);
        s.arg = s.arg.substr(0, eq);
        char* end = nullptr;
        const double v = std::strtod(s.value.c_str(), &end);
        if (s.value.empty() || end != s.value.c_str() + s.value.size() || !(v >= -1.0 && v <= 1.0))
          return bad("an axis value is a number from -1 to 1, as in Horizontal=1");
        if (s.arg != "Horizontal" && s.arg != "Vertical") return bad("the axes are Horizontal and Vertical");
      } else if (s.arg != "Fire" && s.arg != "Run" && s.arg != "Pause") {
        return bad("unknown action '" + s.arg + "'; the actions are Fire, Run, Pause, Horizontal=V, Vertical=V");
      }
    } else if (verb == "expect-scene" || verb == "expect-text" || verb == "expect-seen") {
      // A name, a quoted label or a tag, then an optional time limit.
      const bool label = verb == "expect-text";
      // The label of expect-text must be in quotes, and a scene name or tag must not be.
      if (n < 2 || quoted[1] != label)
        return bad("expected '" + verb + (label ? " \"label\"" : verb == "expect-scene" ? " NAME" : " TAG") +
                   " [within SECONDS]'");
      s.kind = label ? Kind::ExpectText : verb == "expect-scene" ? Kind::ExpectScene : Kind::ExpectSeen;
      s.arg = w[1];
      // A negative limit means the expectation is tested once, without waiting. "within 0" comes
      // to the same, since its time is up in the first frame.
      s.seconds = -1.0;
      if (!within(2)) return bad(why);
    } else if (verb == "expect-save") {
      if (n != 3) return bad("expected 'expect-save FIELD VALUE', e.g. 'expect-save UserCoins 540'");
      s.kind = Kind::ExpectSave;
      s.arg = w[1];
      s.value = w[2];
    } else if (verb == "screenshot") {
      if (n != 2) return bad("expected 'screenshot FILE'");
      s.kind = Kind::Screenshot;
      s.arg = w[1];
    } else if (verb == "touch") {
      // The word count is tested first because the parsers after it index w directly. With three
      // words, parse_finger finds none at index 3 and gives finger 0.
      if ((n != 3 && n != 4) || !parse_pixels(w[1], s.from.x) || !parse_pixels(w[2], s.from.y) ||
          !parse_finger(w, 3, s.finger))
        return bad("expected 'touch X Y [FINGER]' (window pixels from the top left; finger 0 to 9)");
      s.kind = Kind::Touch;
    } else if (verb == "drag") {
      if ((n != 6 && n != 7) || !parse_pixels(w[1], s.from.x) || !parse_pixels(w[2], s.from.y) ||
          !parse_pixels(w[3], s.to.x) || !parse_pixels(w[4], s.to.y) || !parse_seconds(w[5], s.seconds) ||
          !parse_finger(w, 6, s.finger))
        return bad("expected 'drag X1 Y1 X2 Y2 SECONDS [FINGER]' (window pixels from the top left; finger 0 to 9)");
      s.kind = Kind::Drag;
    } else if (verb == "release") {
      if (n > 2 || !parse_finger(w, 1, s.finger)) return bad("expected 'release [FINGER]' (finger 0 to 9)");
      s.kind = Kind::Release;
    } else {
      return bad("unknown step '" + verb +
                 "'; the steps are wait, click, key, hold, expect-scene, expect-text, expect-save, expect-seen, "
                 "screenshot, touch, drag, release");
    }
    script.steps.push_back(std::move(s));
  }
  return script;
}

// A file that cannot be read gives an error without a line number; errors in its contents carry
// one.
std::optional<Script> load_script(const std::string& path, std::string& error) {
  std::string why;
  auto text = pb::files().read_all(path, 1 << 20, why);
  if (!text) {
    error = path + ": " + why;
    return std::nullopt;
  }
  return parse_script(*text, path, error);
}

// The world and the input are held by reference and must outlive the runner.
ScriptRunner::ScriptRunner(pb::World& world, pb::Input& input, Script script, Hooks hooks)
    : world_(world), input_(input), script_(std::move(script)), hooks_(std::move(hooks)) {}

double ScriptRunner::now() const { return world_.time().unscaled_time(); }

// Setting the flag makes done() true, which ends the script for good. A message reads like
// "a.txt:3: click Play: the button is hidden". Callers in run must also return Outcome::Failed so
// that before_step stops at once.
void ScriptRunner::fail(const ScriptStep& step, const std::string& why) {
  failed_ = true;
  failure_ = script_.path + ":" + std::to_string(step.line) + ": " + step.text + ": " + why;
}

// A script that has ended keeps its result. The early return also guards the index, since next_ is
// past the last step once all have passed.
void ScriptRunner::game_stopped() {
  if (done()) return;
  fail(script_.steps[next_], "the game stopped before this step was done");
}

// Steps that pass at once follow each other within one call, so an expectation without a limit
// right after a click is tested before the world steps again. A timed step likewise starts its
// clock in the frame in which the step before it passed.
bool ScriptRunner::before_step() {
  while (!done()) {
    const ScriptStep& step = script_.steps[next_];
    // Done once per step, not once per frame: stamping the start time again would keep a waiting
    // step from ever finishing.
    if (!step_started_) {
      step_started_ = true;
      step_began_ = now();
      pb::log::info("Script line " + std::to_string(step.line) + ": " + step.text);
      first_run_ = true;
    }
    const Outcome o = run(step);
    // Cleared only after the first run, so a drag sends its starting position just once.
    first_run_ = false;
    if (o == Outcome::Waiting) return true;
    if (o == Outcome::Failed) return false;
    ++next_;
    step_started_ = false;
    // A screenshot is of this frame: the steps after it wait for the next one.
    if (step.kind == ScriptStep::Kind::Screenshot) return !done();
  }
  return false;
}

bool ScriptRunner::seen(const std::string& tag) const {
  constexpr float kSeenDistance = 20.0f;
  const pb::Camera* camera = pb::Camera::eye_of(world_);
  if (!camera) return false;
  const pb::Transform& eye = camera->transform();
  pb::PhysicsWorld* physics = world_.system<pb::PhysicsWorld>();
  // A screen height of zero would divide by zero, so 16:9 stands in for it.
  const float aspect = hooks_.screen.y > 0.0f ? hooks_.screen.x / hooks_.screen.y : 16.0f / 9.0f;
  // Inside a cone a little narrower than the view's height, so the object is well within the
  // picture, not at its edge.
  const float cos_half = std::cos(glm::radians(0.4f * camera->vertical_fov(aspect)));
  for (pb::Object* o : world_.objects()) {
    if (!o || o->is_pending_destroy() || !o->active_in_hierarchy() || !o->compare_tag(tag)) continue;
    // Aimed a little above its origin, which lies on the ground for a figure.
    const glm::vec3 to = o->transform().position() + glm::vec3(0.0f, 0.3f, 0.0f) - eye.position();
    const float d = glm::length(to);
    // A vertical field of view of 60 degrees gives a half-angle of 24 degrees, so the dot product
    // must exceed about 0.914. The distance is tested first, which keeps to / d from dividing by
    // nearly zero.
    if (!(d > 0.1f && d < kSeenDistance && glm::dot(to / d, eye.forward()) > cos_half)) continue;
    // Nothing else stands in the way: the first collider on the line is the object's own.
    pb::RaycastHit hit;
    // A hit on a collider of one of the object's children counts as the object itself. A ray that
    // hits nothing also leaves it visible, and without a physics world this test is skipped.
    if (physics && physics->raycast(eye.position(), to, d, hit) && hit.collider &&
        &hit.collider->object() != o && !hit.collider->transform().is_child_of(o->transform()))
      continue;
    return true;
  }
  return false;
}

ScriptRunner::Outcome ScriptRunner::run(const ScriptStep& step) {
  using Kind = ScriptStep::Kind;
  // Measured afresh each frame from the stamp before_step took, so it is zero in a step's first
  // frame and a step of 0 seconds is over at once.
  const double elapsed = now() - step_began_;
  // A hair under the step's length: a frame's worth of floating-point drift never costs a frame.
  const bool over = elapsed + 1e-6 >= step.seconds;
  switch (step.kind) {
    case Kind::Wait: return over ? Outcome::Passed : Outcome::Waiting;

    case Kind::Click: {
      // Several objects may share the name: the first one that passes every test is clicked. If
      // none does, the reason reported is that of the last one tried. There is no waiting, so a
      // button that appears later needs a wait or an expectation before the click.
      const char* why = "there is no object of that name";
      for (pb::Object* o : world_.objects()) {
        if (!o || o->is_pending_destroy() || o->name() != step.arg) continue;
        pb::Button* b = o->get<pb::Button>();
        if (!b) {
          why = "the object is not a button";
          continue;
        }
        if (!o->active_in_hierarchy()) {
          why = "the button is hidden";
          continue;
        }
        if (!b->can_click()) {
          why = "the button is not interactable";
          continue;
        }
        if (!pb::ui::is_reachable(world_, hooks_.screen, *b)) {
          why = "the button is covered by something drawn over it";
          continue;
        }
        // Returning straight away limits the step to one click and ends the walk over the objects,
        // which the click's handlers may change.
        b->click();
        return Outcome::Passed;
      }
      fail(step, why);
      return Outcome::Failed;
    }

    case Kind::ClickCaption: {
      // The list holds only reachable buttons, so no further tests are needed. When two read the
      // same, the first in the list is clicked.
      std::vector<pb::ui::ReachableButton> buttons;
      pb::ui::reachable_buttons(world_, hooks_.screen, buttons);
      for (const auto& r : buttons)
        if (button_caption(r.button->object()) == step.arg) {
          r.button->click();
          return Outcome::Passed;
        }
      fail(step, "no reachable button reads that");
      return Outcome::Failed;
    }

    case Kind::Key:
      // Calling an empty std::function throws, so a missing hook is turned into a failed step.
      if (!hooks_.press_key) {
        fail(step, "this run has no keyboard");
        return Outcome::Failed;
      }
      if (hooks_.press_key(step.arg)) return Outcome::Passed;
      fail(step, "unknown key name (try Escape, Return, Up, Down, Left, Right, F11)");
      return Outcome::Failed;

    case Kind::Hold: {
      const bool axis = !step.value.empty();
      const float v = axis ? std::strtof(step.value.c_str(), nullptr) : 0.0f;
      auto apply = [&](bool on) {
        if (axis) {
          // The current axis is read back and only one component replaced, so holding Horizontal
          // leaves the vertical movement as the devices wrote it.
          glm::vec2 move = input_.axis(pb::Axis::Move);
          (step.arg == "Horizontal" ? move.x : move.y) = on ? v : 0.0f;
          input_.set_axis(pb::Axis::Move, move);
        } else {
          const pb::Action a = step.arg == "Fire" ? pb::Action::Fire
                               : step.arg == "Run" ? pb::Action::Run
                                                   : pb::Action::Pause;
          input_.set_held(a, on);
        }
      };
      // Applied again every frame, because the devices write their own state before each call. The
      // frame in which the time is up releases the button or zeroes the axis; "hold Fire 0"
      // therefore never presses it.
      apply(!over);
      return over ? Outcome::Passed : Outcome::Waiting;
    }

    case Kind::ExpectScene:
      // The condition is tested before the clock, so a scene that arrives in the very frame the
      // limit runs out still passes.
      if (world_.scene_name() == step.arg) return Outcome::Passed;
      if (step.seconds >= 0.0 && !over) return Outcome::Waiting;
      fail(step, "the scene is '" + world_.scene_name() + "'");
      return Outcome::Failed;

    case Kind::ExpectText: {
      for (pb::Object* o : world_.objects()) {
        if (!o || o->is_pending_destroy() || !o->active_in_hierarchy()) continue;
        const auto* t = o->get<pb::Text>();
        if (t && t->is_shown() && pb::ui::canvas_of(*o) && plain(t->text) == step.arg) return Outcome::Passed;
      }
      if (step.seconds >= 0.0 && !over) return Outcome::Waiting;
      fail(step, "no shown label reads that");
      return Outcome::Failed;
    }

    case Kind::ExpectSave: {
      // The file is read from disk, so this sees what was saved, not values still in memory. It is
      // tested once, with no waiting.
      const std::string path = pb::path_join(pb::persistent_data_path(), SaveLoadManager::kFileName);
      std::string why;
      const auto text = pb::files().read_all(path, 1 << 20, why);
      if (!text) {
        fail(step, path + ": " + why);
        return Outcome::Failed;
      }
      // With exceptions turned off, malformed text gives a discarded value, which the next test
      // catches.
      nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
      if (doc.is_discarded() || !doc.is_object()) {
        fail(step, path + " is not a JSON object");
        return Outcome::Failed;
      }
      // FIELD or FIELD[INDEX]
      std::string field = step.arg;
      std::optional<std::size_t> index;
      if (const auto open = field.find('['); open != std::string::npos && field.back() == ']') {
        // For "isPlayerUnlocked[1]" the bracket is at 16 and the size is 19, so one character is
        // taken from 17: "1". The limit of six digits below keeps std::stoul from overflowing and
        // throwing.
        const std::string digits = field.substr(open + 1, field.size() - open - 2);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 6) {
          fail(step, "an index is a whole number, as in isPlayerUnlocked[1]");
          return Outcome::Failed;
        }
        index = std::stoul(digits);
        field = field.substr(0, open);
      }
      const auto it = doc.find(field);
      if (it == doc.end()) {
        fail(step, "the save file has no field " + field);
        return Outcome::Failed;
      }
      const nlohmann::json* value = &*it;
      if (index) {
        // The type is tested first, so an index on a plain number or string fails with a message.
        if (!it->is_array() || *index >= it->size()) {
          fail(step, field + " has no entry " + std::to_string(*index));
          return Outcome::Failed;
        }
        value = &(*it)[*index];
      }
      // (Invalid UTF-8 in a hand-made file would make a plain dump throw.)
      const std::string got = value->is_string()
                                  ? value->get<std::string>()
                                  : value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      // Compared as text: a string without its quotes, anything else as JSON writes it. The number
      // 540 matches 540, but a stored 540.0 does not.
      if (got == step.value) return Outcome::Passed;
      fail(step, "the save file holds " + got);
      return Outcome::Failed;
    }

    case Kind::ExpectSeen: {
      if (seen(step.arg)) return Outcome::Passed;
      if (step.seconds >= 0.0 && !over) return Outcome::Waiting;
      fail(step, "no active object of that tag is in view");
      return Outcome::Failed;
    }

    case Kind::Touch:
    case Kind::Drag:
    case Kind::Release: return run_touch(step, over);

    case Kind::Screenshot: {
      // Passing without a window lets the same script run with or without one.
      if (!hooks_.screenshot) {
        pb::log::info("Script line " + std::to_string(step.line) + ": no window, no screenshot");
        return Outcome::Passed;
      }
      std::string why;
      if (hooks_.screenshot(step.arg, why)) return Outcome::Passed;
      fail(step, why);
      return Outcome::Failed;
    }
  }
  return Outcome::Passed;
}

ScriptRunner::Outcome ScriptRunner::run_touch(const ScriptStep& step, bool over) {
  using Kind = ScriptStep::Kind;
  if (!hooks_.touch) {
    fail(step, "this run has no touchscreen");
    return Outcome::Failed;
  }
  // Both arrays are indexed with this; parse_finger has limited it to 0 to 9.
  const auto f = static_cast<std::size_t>(step.finger);
  // Every event goes through here, so the record of where each finger is and whether it is down
  // matches what was sent.
  auto send = [&](FingerPhase phase, glm::vec2 at) {
    hooks_.touch(phase, step.finger, at);
    finger_at_[f] = at;
    finger_down_[f] = phase != FingerPhase::Up;
  };
  switch (step.kind) {
    case Kind::Touch:
      if (finger_down_[f]) {
        fail(step, "finger " + std::to_string(step.finger) + " is down already; release it first");
        return Outcome::Failed;
      }
      send(FingerPhase::Down, step.from);
      return Outcome::Passed;
    case Kind::Release:
      if (!finger_down_[f]) {
        fail(step, "finger " + std::to_string(step.finger) + " is not down");
        return Outcome::Failed;
      }
      // A release names no position, so the finger is lifted where it was last sent.
      send(FingerPhase::Up, finger_at_[f]);
      return Outcome::Passed;
    default: break;
  }
  // A drag: down (or over) to its start in its first frame, then a move each frame.
  if (first_run_) send(finger_down_[f] ? FingerPhase::Move : FingerPhase::Down, step.from);
  // Once the time is up the fraction is exactly 1, so the drag ends on its target however late the
  // frame comes. Zero seconds also gives 1, which avoids dividing by zero. Dragging from x 100 to
  // 300 over 0.5 s, a frame at 0.25 s has t = 0.5 and x = 200.
  const double t = over || step.seconds <= 0.0 ? 1.0 : (now() - step_began_) / step.seconds;
  const glm::vec2 at = step.from + (step.to - step.from) * static_cast<float>(t);
  // No move is sent when the position is unchanged, as in the first frame of a timed drag, where
  // the start has just been sent.
  if (at != finger_at_[f]) send(FingerPhase::Move, at);
  return over ? Outcome::Passed : Outcome::Waiting;
}

}  // namespace app
