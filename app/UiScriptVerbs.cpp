/*
 * Defines the script's verbs as one table that pairs each name with a parser and a run function.
 * The script parser looks a verb up by the first word of a line and lets it fill a step; the
 * runner finds it again by the step's kind and calls its run function once more in later frames
 * for as long as it answers Waiting. Steps are constant while they run, so finger state lives in
 * arrays the context refers to, and progress comes from its clock. Ranges are checked while
 * parsing, and the run functions rely on that.
 */
#include "app/UiScriptVerbs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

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

namespace app::script {
namespace {

using Kind = ScriptStep::Kind;

// The longest time a step may ask for. The usage texts and the `within` message spell out 3600
// themselves and have to change with it.
constexpr double kMaxSeconds = 3600.0;

// The whole word must be a number: strtod stops at the 's' of "2s", so `end` falls short of the
// end and the word is refused. "inf" and "nan" are refused as well. `out` may have been
// overwritten even when the result is false.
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
  // The range is tested as a negation so that nan, which fails both comparisons, is refused too.
  // `out` is written only for a good number.
  if (end != text.c_str() + text.size() || !(v >= 0.0 && v <= 100000.0)) return false;
  out = static_cast<float>(v);
  return true;
}

// An optional finger number at w[at], the last word: 0 when missing.
bool parse_finger(const Words& w, std::size_t at, int& out) {
  out = 0;
  // `at` is where the finger would stand: "touch 10 20" has three words and `at` is 3, so the
  // finger is missing and stays 0.
  if (w.size() == at) return true;
  const std::string& word = w.words[at];
  // Exactly one digit, and nothing after it. The run functions use the number as an array index
  // without checking it again.
  if (w.size() != at + 1 || word.size() != 1 || word[0] < '0' || word[0] > '9') return false;
  out = word[0] - '0';
  return true;
}

// The label as a person reads it: rich-text tags left out.
std::string plain(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      // Everything from '<' to the next '>' goes, known tag or not: "<b>Play</b>" becomes "Play".
      // A '<' with no '>' after it is kept as text.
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

// The caption without its tags, or an empty string when no Text is found.
std::string button_caption(const pb::Object& o) {
  if (const auto* t = o.get_in_children<pb::Text>()) return plain(t->text);
  return {};
}

// A step with one word as its argument.
bool parse_one_word(const Words& w, ScriptStep& s, std::string&) {
  // Whether the word was quoted does not matter here; click looks at that afterwards.
  if (w.size() != 2) return false;
  s.arg = w.words[1];
  return true;
}

// The expectations that can wait: a name, a quoted label or a tag, then "within S" optionally.
template <bool Quoted>
bool parse_expectation(const Words& w, ScriptStep& s, std::string& why) {
  const std::size_t n = w.size();
  // `why` stays empty here, so the parser reports the verb's usage. `Quoted` makes expect-text
  // insist on quotes and the other expectations refuse them.
  if (n < 2 || w.quoted[1] != Quoted) return false;
  s.arg = w.words[1];
  // Marks a step without `within`. parse_seconds never accepts a negative number, so this cannot
  // be mixed up with "within 0".
  s.seconds = -1.0;
  if (n == 2) return true;
  if (n == 4 && w.words[2] == "within" && parse_seconds(w.words[3], s.seconds)) return true;
  why = "expected 'within SECONDS' (0 to 3600) after the " + w.words[0] + " argument";
  return false;
}

// An expectation passes at once, or waits out its `within` limit before failing.
Outcome expect(StepContext& ctx, const ScriptStep& step, bool holds, std::string why) {
  if (holds) return Outcome::Passed;
  // The condition was tested first, so one that comes true in the very frame the time runs out
  // still passes. Without `within`, seconds is -1 and the step fails on its first run.
  if (step.seconds >= 0.0 && !ctx.over) return Outcome::Waiting;
  return ctx.fail(std::move(why));
}

// wait S

bool parse_wait(const Words& w, ScriptStep& s, std::string&) {
  return w.size() == 2 && parse_seconds(w.words[1], s.seconds);
}

// "wait 0" passes in the frame it begins, since its time is already over.
Outcome run_wait(StepContext& ctx, const ScriptStep&) { return ctx.over ? Outcome::Passed : Outcome::Waiting; }

// click NAME, click "Caption"

bool parse_click(const Words& w, ScriptStep& s, std::string& why) {
  if (!parse_one_word(w, s, why)) return false;
  // The changed kind is how run_click knows the caption form; verb_kind maps it back to this verb.
  if (w.quoted[1]) s.kind = Kind::ClickCaption;
  return true;
}

// Only buttons that can be reached are compared, so a covered one with the same caption does not
// get in the way. The caption has to match in full, and the first match is clicked.
Outcome click_by_caption(StepContext& ctx, const ScriptStep& step) {
  std::vector<pb::ui::ReachableButton> buttons;
  pb::ui::reachable_buttons(ctx.world, ctx.hooks.screen, buttons);
  for (const auto& r : buttons)
    if (button_caption(r.button->object()) == step.arg) {
      r.button->click();
      return Outcome::Passed;
    }
  return ctx.fail("no reachable button reads that");
}

Outcome run_click(StepContext& ctx, const ScriptStep& step) {
  if (step.kind == Kind::ClickCaption) return click_by_caption(ctx, step);
  // Several objects may share the name, so a refused one does not end the search. The message
  // gives the reason for the last one refused, and keeps this text only if no live object had the
  // name.
  const char* why = "there is no object of that name";
  for (pb::Object* o : ctx.world.objects()) {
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
    if (!pb::ui::is_reachable(ctx.world, ctx.hooks.screen, *b)) {
      why = "the button is covered by something drawn over it";
      continue;
    }
    // The loop is left right after the click, so it does not go on over the object list after the
    // button's handlers have run.
    b->click();
    return Outcome::Passed;
  }
  return ctx.fail(why);
}

// key NAME

Outcome run_key(StepContext& ctx, const ScriptStep& step) {
  // The hook is empty in a run without a keyboard. Key names are not checked while parsing, so a
  // misspelt one fails only when its step is reached.
  if (!ctx.hooks.press_key) return ctx.fail("this run has no keyboard");
  if (ctx.hooks.press_key(step.arg)) return Outcome::Passed;
  return ctx.fail("unknown key name (try Escape, Return, Up, Down, Left, Right, F11)");
}

// hold ACTION S, hold AXIS=V S

bool parse_hold(const Words& w, ScriptStep& s, std::string& why) {
  if (w.size() != 3 || !parse_seconds(w.words[2], s.seconds)) return false;
  s.arg = w.words[1];
  const auto eq = s.arg.find('=');
  // "hold Vertical=1 0.5" is split into arg "Vertical" and value "1", with 0.5 seconds. An action
  // leaves the value empty, and run_hold tells the two forms apart by that, so an axis with
  // nothing after '=' must be refused here.
  if (eq != std::string::npos) {
    s.value = s.arg.substr(eq + 1);
    s.arg = s.arg.substr(0, eq);
    char* end = nullptr;
    const double v = std::strtod(s.value.c_str(), &end);
    if (s.value.empty() || end != s.value.c_str() + s.value.size() || !(v >= -1.0 && v <= 1.0))
      why = "an axis value is a number from -1 to 1, as in Horizontal=1";
    else if (s.arg != "Horizontal" && s.arg != "Vertical")
      why = "the axes are Horizontal and Vertical";
  } else if (s.arg != "Fire" && s.arg != "Run" && s.arg != "Pause") {
    why = "unknown action '" + s.arg + "'; the actions are Fire, Run, Pause, Horizontal=V, Vertical=V";
  }
  // `why` comes in empty, so a message set above is what makes the line wrong.
  return why.empty();
}

// Sets the control again in each frame of the step and lets go of it in the last one, in the same
// call that passes. "hold Fire 0" therefore only releases. Holds run one after another, since the
// next step starts once this one has passed.
Outcome run_hold(StepContext& ctx, const ScriptStep& step) {
  const bool on = !ctx.over;
  if (!step.value.empty()) {
    const float v = std::strtof(step.value.c_str(), nullptr);
    // Both directions share one axis value. Starting from the current one changes this component
    // and keeps the other.
    glm::vec2 move = ctx.input.axis(pb::Axis::Move);
    (step.arg == "Horizontal" ? move.x : move.y) = on ? v : 0.0f;
    ctx.input.set_axis(pb::Axis::Move, move);
  } else {
    // Pause needs no test of its own: parse_hold lets only these three actions through.
    const pb::Action a = step.arg == "Fire" ? pb::Action::Fire
                         : step.arg == "Run" ? pb::Action::Run
                                             : pb::Action::Pause;
    ctx.input.set_held(a, on);
  }
  return ctx.over ? Outcome::Passed : Outcome::Waiting;
}

// expect-scene NAME [within S]

Outcome run_expect_scene(StepContext& ctx, const ScriptStep& step) {
  const std::string& scene = ctx.world.scene_name();
  return expect(ctx, step, scene == step.arg, "the scene is '" + scene + "'");
}

// expect-text "..." [within S]

Outcome run_expect_text(StepContext& ctx, const ScriptStep& step) {
  bool shown = false;
  for (pb::Object* o : ctx.world.objects()) {
    if (!o || o->is_pending_destroy() || !o->active_in_hierarchy()) continue;
    const auto* t = o->get<pb::Text>();
    // The label must be shown, belong to a canvas and match in full once its tags are removed;
    // part of a label is not enough.
    if (t && t->is_shown() && pb::ui::canvas_of(*o) && plain(t->text) == step.arg) {
      shown = true;
      break;
    }
  }
  return expect(ctx, step, shown, "no shown label reads that");
}

// expect-save FIELD VALUE

bool parse_expect_save(const Words& w, ScriptStep& s, std::string&) {
  if (w.size() != 3) return false;
  s.arg = w.words[1];
  s.value = w.words[2];
  return true;
}

// Reads the file from disk each time and passes or fails at once; this expectation has no
// `within`. To check a save that comes later, put a wait before it.
Outcome run_expect_save(StepContext& ctx, const ScriptStep& step) {
  const std::string path = pb::path_join(pb::persistent_data_path(), SaveLoadManager::kFileName);
  std::string why;
  const auto text = pb::files().read_all(path, 1 << 20, why);
  if (!text) return ctx.fail(path + ": " + why);
  // With exceptions turned off, broken JSON gives a discarded value, which the next line turns
  // into a failed step.
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return ctx.fail(path + " is not a JSON object");
  // FIELD or FIELD[INDEX]
  std::string field = step.arg;
  std::optional<std::size_t> index;
  // For "isPlayerUnlocked[1]" the bracket is at 16 of 19 characters, so 19 - 16 - 2 = 1 digit is
  // taken and the field is cut to its first 16 characters. Without a closing ']' the whole word is
  // the field's name.
  if (const auto open = field.find('['); open != std::string::npos && field.back() == ']') {
    const std::string digits = field.substr(open + 1, field.size() - open - 2);
    // Six digits at most, so stoul below can neither overflow nor meet something that is not a
    // number.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 6)
      return ctx.fail("an index is a whole number, as in isPlayerUnlocked[1]");
    index = std::stoul(digits);
    field = field.substr(0, open);
  }
  // Only the top level of the document is searched.
  const auto it = doc.find(field);
  if (it == doc.end()) return ctx.fail("the save file has no field " + field);
  const nlohmann::json* value = &*it;
  if (index) {
    if (!it->is_array() || *index >= it->size()) return ctx.fail(field + " has no entry " + std::to_string(*index));
    value = &(*it)[*index];
  }
  // (Invalid UTF-8 in a hand-made file would make a plain dump throw.)
  const std::string got = value->is_string()
                              ? value->get<std::string>()
                              : value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Compared as text: the number 540 matches "540" but 540.0 does not, and true matches "true". A
  // string is compared without its JSON quotes, while an array or object is compared in its
  // compact form.
  if (got == step.value) return Outcome::Passed;
  return ctx.fail("the save file holds " + got);
}

// expect-seen TAG [within S]

// Whether an active object tagged `tag` stands in front of the eye (the first live camera), near
// the middle of its view, within 20 units and with no collider between them.
bool seen(pb::World& world, glm::vec2 screen, const std::string& tag) {
  constexpr float kSeenDistance = 20.0f;
  const pb::Camera* camera = pb::Camera::eye_of(world);
  if (!camera) return false;
  const pb::Transform& eye = camera->transform();
  pb::PhysicsWorld* physics = world.system<pb::PhysicsWorld>();
  // A screen without height would mean a division by zero, so 16:9 stands in. The cone takes 0.4
  // of the field of view to each side, not half: with 60 degrees that is 24 instead of 30, and
  // cos_half is about 0.914.
  const float aspect = screen.y > 0.0f ? screen.x / screen.y : 16.0f / 9.0f;
  // Inside a cone a little narrower than the view's height, so the object is well within the
  // picture, not at its edge.
  const float cos_half = std::cos(glm::radians(0.4f * camera->vertical_fov(aspect)));
  for (pb::Object* o : world.objects()) {
    if (!o || o->is_pending_destroy() || !o->active_in_hierarchy() || !o->compare_tag(tag)) continue;
    // Aimed a little above its origin, which lies on the ground for a figure.
    const glm::vec3 to = o->transform().position() + glm::vec3(0.0f, 0.3f, 0.0f) - eye.position();
    const float d = glm::length(to);
    // The distance is tested first, so to / d never divides by zero. A larger cosine means a
    // smaller angle, hence '>' for inside the cone.
    if (!(d > 0.1f && d < kSeenDistance && glm::dot(to / d, eye.forward()) > cos_half)) continue;
    // Nothing else stands in the way: the first collider on the line is the object's own.
    pb::RaycastHit hit;
    // The ray ends at the aimed point, so things behind the object do not count. A collider on one
    // of its children is its own too. Without a physics world nothing can block the view.
    if (physics && physics->raycast(eye.position(), to, d, hit) && hit.collider &&
        &hit.collider->object() != o && !hit.collider->transform().is_child_of(o->transform()))
      continue;
    return true;
  }
  return false;
}

Outcome run_expect_seen(StepContext& ctx, const ScriptStep& step) {
  return expect(ctx, step, seen(ctx.world, ctx.hooks.screen, step.arg), "no active object of that tag is in view");
}

// screenshot FILE

Outcome run_screenshot(StepContext& ctx, const ScriptStep& step) {
  // A run without a window passes this step with a note in the log, so the same script can go on
  // there.
  if (!ctx.hooks.screenshot) {
    pb::log::info("Script line " + std::to_string(step.line) + ": no window, no screenshot");
    return Outcome::Passed;
  }
  std::string why;
  if (ctx.hooks.screenshot(step.arg, why)) return Outcome::Passed;
  return ctx.fail(why);
}

// touch X Y [FINGER], drag X1 Y1 X2 Y2 S [FINGER], release [FINGER]

// Sends a finger's event and keeps where the finger is and whether it is down.
void send(StepContext& ctx, int finger, FingerPhase phase, glm::vec2 at) {
  // The touch, drag and release steps all send through here, which keeps the two arrays true to
  // what the game was told. The caller must have checked that the hook is set.
  ctx.hooks.touch(phase, finger, at);
  const auto f = static_cast<std::size_t>(finger);
  ctx.finger_at[f] = at;
  ctx.finger_down[f] = phase != FingerPhase::Up;
}

bool parse_touch(const Words& w, ScriptStep& s, std::string&) {
  return (w.size() == 3 || w.size() == 4) && parse_pixels(w.words[1], s.from.x) && parse_pixels(w.words[2], s.from.y) &&
         parse_finger(w, 3, s.finger);
}

Outcome run_touch(StepContext& ctx, const ScriptStep& step) {
  if (!ctx.hooks.touch) return ctx.fail("this run has no touchscreen");
  // A second Down without an Up between is refused. A drag, by contrast, takes over a finger that
  // is already down.
  if (ctx.finger_down[static_cast<std::size_t>(step.finger)])
    return ctx.fail("finger " + std::to_string(step.finger) + " is down already; release it first");
  send(ctx, step.finger, FingerPhase::Down, step.from);
  return Outcome::Passed;
}

bool parse_drag(const Words& w, ScriptStep& s, std::string&) {
  // The tests run from left to right and stop at the first bad word; the step may be half filled
  // by then, but the parser drops it.
  return (w.size() == 6 || w.size() == 7) && parse_pixels(w.words[1], s.from.x) && parse_pixels(w.words[2], s.from.y) &&
         parse_pixels(w.words[3], s.to.x) && parse_pixels(w.words[4], s.to.y) && parse_seconds(w.words[5], s.seconds) &&
         parse_finger(w, 6, s.finger);
}

// Down (or over) to its start in its first frame, then a move each frame.
Outcome run_drag(StepContext& ctx, const ScriptStep& step) {
  if (!ctx.hooks.touch) return ctx.fail("this run has no touchscreen");
  const auto f = static_cast<std::size_t>(step.finger);
  if (ctx.first_run) send(ctx, step.finger, ctx.finger_down[f] ? FingerPhase::Move : FingerPhase::Down, step.from);
  // At the end t is exactly 1, so the finger lands on the end point even if a frame comes late.
  // From x 0 to 100 in 2 seconds, 0.5 seconds in, t is 0.25 and x is 25.
  const double t = ctx.over || step.seconds <= 0.0 ? 1.0 : ctx.elapsed / step.seconds;
  const glm::vec2 at = step.from + (step.to - step.from) * static_cast<float>(t);
  // In the first frame the finger usually still stands at the start just sent, and this test saves
  // a second event there. A drag of 0 seconds sends both its start and its end in one frame.
  if (at != ctx.finger_at[f]) send(ctx, step.finger, FingerPhase::Move, at);
  // The finger stays down after the drag, so another drag can carry on from there; a release step
  // lifts it.
  return ctx.over ? Outcome::Passed : Outcome::Waiting;
}

bool parse_release(const Words& w, ScriptStep& s, std::string&) {
  // "release" alone is one word, so the finger is missing and becomes 0.
  return w.size() <= 2 && parse_finger(w, 1, s.finger);
}

Outcome run_release(StepContext& ctx, const ScriptStep& step) {
  if (!ctx.hooks.touch) return ctx.fail("this run has no touchscreen");
  const auto f = static_cast<std::size_t>(step.finger);
  if (!ctx.finger_down[f]) return ctx.fail("finger " + std::to_string(step.finger) + " is not down");
  // Lifted where it was last sent, as the step has no position of its own.
  send(ctx, step.finger, FingerPhase::Up, ctx.finger_at[f]);
  return Outcome::Passed;
}

// The order here is the order the unknown-step message lists them in.
constexpr Verb kVerbs[] = {
    {"wait", Kind::Wait, "expected 'wait SECONDS' (0 to 3600)", parse_wait, run_wait},
    {"click", Kind::Click, "expected 'click NAME' or 'click \"Caption\"'", parse_click, run_click},
    {"key", Kind::Key, "expected 'key NAME', e.g. 'key Escape'", parse_one_word, run_key},
    {"hold", Kind::Hold, "expected 'hold ACTION SECONDS', e.g. 'hold Fire 2' or 'hold Vertical=1 0.5'", parse_hold,
     run_hold},
    {"expect-scene", Kind::ExpectScene, "expected 'expect-scene NAME [within SECONDS]'", parse_expectation<false>,
     run_expect_scene},
    {"expect-text", Kind::ExpectText, "expected 'expect-text \"label\" [within SECONDS]'", parse_expectation<true>,
     run_expect_text},
    {"expect-save", Kind::ExpectSave, "expected 'expect-save FIELD VALUE', e.g. 'expect-save UserCoins 540'",
     parse_expect_save, run_expect_save},
    {"expect-seen", Kind::ExpectSeen, "expected 'expect-seen TAG [within SECONDS]'", parse_expectation<false>,
     run_expect_seen},
    {"screenshot", Kind::Screenshot, "expected 'screenshot FILE'", parse_one_word, run_screenshot, true},
    {"touch", Kind::Touch, "expected 'touch X Y [FINGER]' (window pixels from the top left; finger 0 to 9)",
     parse_touch, run_touch},
    {"drag", Kind::Drag,
     "expected 'drag X1 Y1 X2 Y2 SECONDS [FINGER]' (window pixels from the top left; finger 0 to 9)", parse_drag,
     run_drag},
    {"release", Kind::Release, "expected 'release [FINGER]' (finger 0 to 9)", parse_release, run_release},
};

// A step by caption is the click verb's second form; every other kind is one verb's own.
constexpr Kind verb_kind(Kind kind) { return kind == Kind::ClickCaption ? Kind::Click : kind; }

// Counts, for each kind from 0 to Release, the table rows that serve it; a comparison adds 0 or 1.
// Release has to stay the last kind, since kinds placed after it would not be checked.
constexpr bool every_kind_has_its_verb() {
  for (int k = 0; k <= static_cast<int>(Kind::Release); ++k) {
    int verbs = 0;
    for (const Verb& v : kVerbs) verbs += v.kind == verb_kind(static_cast<Kind>(k));
    if (verbs != 1) return false;
  }
  return true;
}
// A new kind without a row stops the build here, and so does a second row for the same kind, which
// verb_of would never reach.
static_assert(every_kind_has_its_verb(), "each kind of step belongs to exactly one verb");

}  // namespace

// The name must match exactly, case included. The pointer leads into the constant table, so it
// stays valid for the whole run.
const Verb* find_verb(std::string_view name) {
  for (const Verb& v : kVerbs)
    if (v.name == name) return &v;
  return nullptr;
}

// A caption click finds the click verb. The check above guarantees a row for the kinds up to
// Release, so null is left for values outside them.
const Verb* verb_of(ScriptStep::Kind kind) {
  for (const Verb& v : kVerbs)
    if (v.kind == verb_kind(kind)) return &v;
  return nullptr;
}

// Built from the table, so a new verb shows up in the unknown-step message without a change here.
std::string verb_names() {
  std::string out;
  for (const Verb& v : kVerbs) {
    if (!out.empty()) out += ", ";
    out += v.name;
  }
  return out;
}

}  // namespace app::script
