#pragma once
// The UI script's verbs: one table, read by the parser and by the runner. Each verb is declared
// once, with its name, the usage shown when its arguments are wrong, how its arguments are read
// into a step and how that step runs.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "app/UiScript.h"

namespace app::script {

/// A script line split into words; words[0] is the verb.
struct Words {
  const std::vector<std::string>& words;
  const std::vector<bool>& quoted;  // the word was written "in quotes"
  std::size_t size() const { return words.size(); }
};

enum class Outcome { Passed, Waiting, Failed };

/// What a running step sees: the game, the runner's hooks and fingers, and the step's clock.
struct StepContext {
  pb::World& world;
  pb::Input& input;
  const ScriptRunner::Hooks& hooks;
  std::array<bool, kScriptFingers>& finger_down;
  std::array<glm::vec2, kScriptFingers>& finger_at;
  double elapsed;  // seconds of unscaled time since the step began
  bool over;       // the step's seconds have passed
  bool first_run;  // the step runs for the first time this frame
  std::string why = {};  // why the step failed

  Outcome fail(std::string reason) {
    why = std::move(reason);
    return Outcome::Failed;
  }
};

struct Verb {
  std::string_view name;
  ScriptStep::Kind kind;  // the kind of the steps it makes
  std::string_view usage;  // the parse error when its arguments are wrong
  /// Fills the step from the words (its kind is set already). False when the words are wrong,
  /// with `why` set when something more precise than the usage is to be said.
  bool (*parse)(const Words& w, ScriptStep& step, std::string& why);
  Outcome (*run)(StepContext& ctx, const ScriptStep& step);
  /// The steps after this one wait for the next frame (a screenshot is of this frame).
  bool ends_frame = false;
};

/// The verb of that name; null for an unknown one.
const Verb* find_verb(std::string_view name);
/// The verb that made steps of that kind.
const Verb* verb_of(ScriptStep::Kind kind);
/// The verbs' names in the table's order, as "wait, click, ...".
std::string verb_names();

}  // namespace app::script
