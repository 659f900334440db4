// Running a UI script frame by frame: each due step runs through its verb in the verb table.
#include "app/UiScript.h"
#include "app/UiScriptVerbs.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace app {

ScriptRunner::ScriptRunner(pb::World& world, pb::Input& input, Script script, Hooks hooks)
    : world_(world), input_(input), script_(std::move(script)), hooks_(std::move(hooks)) {}

double ScriptRunner::now() const { return world_.time().unscaled_time(); }

void ScriptRunner::fail(const ScriptStep& step, const std::string& why) {
  failed_ = true;
  failure_ = script_.path + ":" + std::to_string(step.line) + ": " + step.text + ": " + why;
}

void ScriptRunner::game_stopped() {
  if (done()) return;
  fail(script_.steps[next_], "the game stopped before this step was done");
}

bool ScriptRunner::before_step() {
  using script::Outcome;
  while (!done()) {
    const ScriptStep& step = script_.steps[next_];
    const bool first_run = !step_started_;
    if (first_run) {
      step_started_ = true;
      step_began_ = now();
      pb::log::info("Script line " + std::to_string(step.line) + ": " + step.text);
    }
    const double elapsed = now() - step_began_;
    // A hair under the step's length: a frame's worth of floating-point drift never costs a frame.
    const bool over = elapsed + 1e-6 >= step.seconds;
    script::StepContext ctx{world_, input_, hooks_, finger_down_, finger_at_, elapsed, over, first_run};
    const script::Verb* verb = script::verb_of(step.kind);
    const Outcome o = verb ? verb->run(ctx, step) : Outcome::Passed;
    if (o == Outcome::Waiting) return true;
    if (o == Outcome::Failed) {
      fail(step, ctx.why);
      return false;
    }
    ++next_;
    step_started_ = false;
    if (verb && verb->ends_frame) return !done();
  }
  return false;
}

}  // namespace app
