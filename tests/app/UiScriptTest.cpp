// UI scripts: what the parser accepts, and a script run against a small screen.
#include <gtest/gtest.h>

#include "app/UiScript.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/Widgets.h"
#include "support/TestWorld.h"

namespace {

// Takes UI scripts through their two stages: the parser turns text into steps or a message naming
// the line, and the runner carries the steps out against a live world. The runner is asked before
// each world step, so its input is in place when the frame runs, and it ends the loop by returning
// false. Most run tests share a fixture with one button and a cover, and compare the failure text,
// which is empty on success. Hooks supply what the world lacks, such as a touchscreen; without
// one, a step that needs it fails.
TEST(UiScriptTest, EachMalformedLineIsRefusedNamingItsLine) {
  struct Case {
    const char* text;
    const char* error;  // "" when the script is fine
  };
  const Case cases[] = {
      {"# only a comment\n\nwait 1.5\nclick playGame  # trailing comment\n", ""},
      {"click \"Play # now\"\nexpect-text \"say \\\"hi\\\"\" within 2\n", ""},
      {"hold Fire 2\nhold Horizontal=-1 0.5\nexpect-scene MainMenu within 3\nexpect-save isPlayerUnlocked[1] true\n", ""},
      {"wait\n", "s.txt:1: expected 'wait SECONDS'"},
      {"wait 1\nwait -2\n", "s.txt:2: expected 'wait SECONDS'"},
      {"wait 1e9\n", "s.txt:1:"},
      {"wait nan\n", "s.txt:1:"},
      {"jump 3\n", "s.txt:1: unknown step 'jump'"},
      {"wait 1\n\njump\n",
       "s.txt:3: unknown step 'jump'; the steps are wait, click, key, hold, expect-scene, expect-text, expect-save, "
       "expect-seen, screenshot, touch, drag, release"},
      {"click\n", "s.txt:1: expected 'click NAME'"},
      {"click \"open\n", "s.txt:1: a quoted text is not closed"},
      {"hold Jump 1\n", "s.txt:1: unknown action 'Jump'"},
      {"hold Horizontal=2 1\n", "s.txt:1: an axis value is a number from -1 to 1"},
      {"expect-scene MainMenu within\n", "s.txt:1: expected 'within SECONDS'"},
      {"expect-seen doll within 3 4\n", "s.txt:1: expected 'within SECONDS' (0 to 3600) after the expect-seen argument"},
      {"hold Jump=0.5 1\n", "s.txt:1: the axes are Horizontal and Vertical"},
      {"expect-text Home\n", "s.txt:1: expected 'expect-text \"label\""},
      {"expect-save UserCoins\n", "s.txt:1: expected 'expect-save FIELD VALUE'"},
      {"expect-seen raggdoll within 3\n", ""},
      {"expect-seen \"raggdoll\"\n", "s.txt:1: expected 'expect-seen TAG"},
      {"touch 10 20\ntouch 10.5 20 3\ndrag 0 0 100 50 0.5\ndrag 1 2 3 4 0 9\nrelease\nrelease 3\n", ""},
      {"touch 10\n", "s.txt:1: expected 'touch X Y [FINGER]'"},
      {"touch -1 20\n", "s.txt:1: expected 'touch X Y [FINGER]'"},
      {"touch 10 20 10\n", "s.txt:1: expected 'touch X Y [FINGER]'"},
      {"drag 0 0 100 50\n", "s.txt:1: expected 'drag X1 Y1 X2 Y2 SECONDS [FINGER]'"},
      {"drag 0 0 100 50 -1\n", "s.txt:1: expected 'drag X1 Y1 X2 Y2 SECONDS [FINGER]'"},
      {"release a\n", "s.txt:1: expected 'release [FINGER]'"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto script = app::parse_script(c.text, "s.txt", error);
    if (*c.error == '\0') {
      EXPECT_TRUE(script) << c.text << error;
    } else {
      EXPECT_FALSE(script) << c.text;
      // Only the start of the message is compared, so a case may give just the line number, or
      // leave out the end of a long message.
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    }
  }
}

// One button in the middle of the screen, and a cover that hides it once shown.
class UiScriptRunTest : public ::testing::Test {
 protected:
  // The world is declared before the input, so it already exists when the input is built on it.
  UiScriptRunTest() : input(world) {
    pb::Object* canvas = world.create_object("Canvas");
    canvas->add<pb::Canvas>();
    pb::Object* o = pb::ui::make_widget(world, "playGame", &canvas->transform());
    o->add<pb::Image>();
    button = o->add<pb::Button>();
    pb::Object* caption = pb::ui::make_widget(world, "Caption", &o->transform());
    // The caption carries markup on purpose: scripts look for PLAY, so labels have to be matched
    // without their tags.
    caption->add<pb::Text>()->text = "<b>PLAY</b>";
    // Made after the button under the same canvas, so it is drawn over it; stretched to the whole
    // canvas, it hides the button wherever that lies.
    cover = pb::ui::make_widget(world, "Cover", &canvas->transform());
    cover->get<pb::UiRect>()->stretch_to_parent();
    cover->add<pb::Image>();
    cover->set_active(false);
    button->add_on_click([this] { ++clicks; });
  }

  // Runs the script to its end (or 20 s); returns the failure, "" when it passed.
  std::string run(const char* text) {
    std::string error;
    auto script = app::parse_script(text, "s.txt", error);
    // A parse error comes back the same way as a failed step, so a mistyped script cannot pass for
    // a successful run.
    if (!script) return error;
    // The empty hooks leave this run without keyboard or touchscreen, and some cases below count
    // on that.
    app::ScriptRunner runner(world, input, std::move(*script), {});
    for (int frame = 0; frame < 1200 && runner.before_step(); ++frame) world.step(test::TestWorld::kFrame);
    // Tells the runner that no more frames will come, also when the frame limit cut the script
    // short; the verdict is read only after this.
    runner.game_stopped();
    return runner.failed() ? runner.failure() : "";
  }

  // Keep the world above the input: members are built in the order of their declaration and
  // destroyed in reverse.
  test::TestWorld world;
  pb::Input input;
  pb::Button* button = nullptr;
  pb::Object* cover = nullptr;
  int clicks = 0;
};

TEST_F(UiScriptRunTest, ClicksByNameAndCaptionAndWaitsOnUnscaledTime) {
  // Scaled time stands still here, as in a paused game, so a wait measured on it would run into
  // the frame limit.
  world.time().set_time_scale(0.0f);
  // An unquoted name finds the object, a quoted text the label on the button; both reach the same
  // button, hence two clicks.
  EXPECT_EQ(run("click playGame\nwait 1\nclick \"PLAY\"\nexpect-text \"PLAY\"\n"), "");
  EXPECT_EQ(clicks, 2);
  EXPECT_GE(world.time().unscaled_time(), 1.0);
}

TEST_F(UiScriptRunTest, AFailedStepNamesItsLineAndWhy) {
  struct Case {
    const char* script;
    const char* failure;
  };
  button->interactable = true;
  const Case cases[] = {
      {"click nobody\n", "s.txt:1: click nobody: there is no object of that name"},
      {"click Caption\n", "s.txt:1: click Caption: the object is not a button"},
      {"wait 0.1\nexpect-text \"QUIT\" within 0.5\n", "s.txt:2: expect-text \"QUIT\" within 0.5: no shown label reads that"},
      {"expect-scene MainMenu\n", "s.txt:1: expect-scene MainMenu: the scene is ''"},
      {"key Escape\n", "s.txt:1: key Escape: this run has no keyboard"},
  };
  // Here the whole message must match, including the step as it was written.
  for (const Case& c : cases) EXPECT_EQ(run(c.script), c.failure);

  cover->set_active(true);
  EXPECT_EQ(run("click playGame\n"), "s.txt:1: click playGame: the button is covered by something drawn over it");
  // The cover is taken away again so that the next failure can only come from the button itself.
  cover->set_active(false);
  button->interactable = false;
  EXPECT_EQ(run("click playGame\n"), "s.txt:1: click playGame: the button is not interactable");
  // The button is still not interactable, so this also shows that being hidden is reported first.
  button->object().set_active(false);
  EXPECT_EQ(run("click playGame\n"), "s.txt:1: click playGame: the button is hidden");
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiScriptRunTest, HoldKeepsAnActionDownForItsTimeThenLetsGo) {
  std::string error;
  auto script = app::parse_script("hold Fire 0.5\nhold Vertical=1 0.25\n", "s.txt", error);
  ASSERT_TRUE(script);
  // The runner is driven by hand instead of through run(), because the input has to be looked at
  // in every frame.
  app::ScriptRunner runner(world, input, std::move(*script), {});
  int fire_frames = 0, forward_frames = 0;
  for (int frame = 0; frame < 120 && runner.before_step(); ++frame) {
    // Read between before_step and the world step, where the game would find it. Half a second at
    // 60 frames a second gives 30 counts, a quarter gives 15.
    fire_frames += input.held(pb::Action::Fire);
    forward_frames += input.axis(pb::Axis::Move).y > 0.5f;
    world.step(test::TestWorld::kFrame);
  }
  EXPECT_FALSE(runner.failed());
  EXPECT_NEAR(fire_frames, 30, 1);
  EXPECT_NEAR(forward_frames, 15, 1);
  // The script has ended by now, so nothing but the runner's own release could have let go of the
  // action.
  EXPECT_FALSE(input.held(pb::Action::Fire));
}

TEST_F(UiScriptRunTest, FingersGoDownMoveAndLiftAsWritten) {
  struct Event {
    app::FingerPhase phase;
    int finger;
    glm::vec2 at;
  };
  std::vector<Event> events;
  auto runner_for = [&](const char* text) {
    std::string error;
    auto script = app::parse_script(text, "s.txt", error);
    EXPECT_TRUE(script) << error;
    app::ScriptRunner::Hooks hooks;
    // Records the finger events in order. The list is held by reference, so it must outlive the
    // runners made here.
    hooks.touch = [&events](app::FingerPhase p, int f, glm::vec2 at) { events.push_back({p, f, at}); };
    return app::ScriptRunner(world, input, std::move(*script), std::move(hooks));
  };
  auto run_all = [&](app::ScriptRunner& r) {
    for (int frame = 0; frame < 600 && r.before_step(); ++frame) world.step(test::TestWorld::kFrame);
    r.game_stopped();
  };
  // Finger 2 held while finger 0 drags over half a second, goes on from where it stopped, lifts.
  app::ScriptRunner r = runner_for("touch 5 6 2\ndrag 0 0 60 30 0.5\ndrag 100 30 100 90 0\nrelease\nrelease 2\n");
  run_all(r);
  ASSERT_FALSE(r.failed()) << r.failure();
  // Guards the fixed indices below, and the step back from the end of the list.
  ASSERT_GE(events.size(), 30u);
  EXPECT_EQ(events[0].phase, app::FingerPhase::Down);
  EXPECT_EQ(events[0].finger, 2);
  EXPECT_EQ(events[1].phase, app::FingerPhase::Down);
  // The first drag puts finger 0 down at its start point; with no finger written, 0 is meant.
  EXPECT_EQ(events[1].at, glm::vec2(0.0f));
  std::size_t moves = 0;
  // Stops at the second drag, which leaves y = 30 for 90. That drag sends no new Down, since
  // finger 0 was never lifted.
  for (std::size_t i = 2; i < events.size() && events[i].at.y <= 30.0f; ++i) {
    EXPECT_EQ(events[i].phase, app::FingerPhase::Move);
    EXPECT_GT(events[i].at.x, events[i - 1].at.x) << "a frame at a time, onward";
    ++moves;
  }
  EXPECT_NEAR(static_cast<double>(moves), 30.0, 1.0) << "one move a frame for half a second";
  // The two releases come last, finger 0 and then finger 2, which lifts at 5, 6 where it went
  // down.
  const Event& lift0 = events[events.size() - 2];
  EXPECT_EQ(lift0.phase, app::FingerPhase::Up);
  EXPECT_EQ(lift0.finger, 0);
  EXPECT_EQ(lift0.at, glm::vec2(100.0f, 90.0f)) << "lifted where the last drag ended";
  EXPECT_EQ(events.back().phase, app::FingerPhase::Up);
  EXPECT_EQ(events.back().at, glm::vec2(5.0f, 6.0f));

  struct Case {
    const char* script;
    const char* failure;
  };
  const Case cases[] = {
      {"touch 1 1\ntouch 2 2\n", "s.txt:2: touch 2 2: finger 0 is down already; release it first"},
      {"release 4\n", "s.txt:1: release 4: finger 4 is not down"},
  };
  for (const Case& c : cases) {
    // These runners do have a touch hook, so the failure comes from the state of the fingers and
    // not from a missing touchscreen.
    app::ScriptRunner failing = runner_for(c.script);
    run_all(failing);
    EXPECT_EQ(failing.failure(), c.failure);
  }
  EXPECT_EQ(run("touch 1 1\n"), "s.txt:1: touch 1 1: this run has no touchscreen");
}

// expect-seen: a tagged object counts only in front of the eye, near the middle of the view and
// near enough; an inactive one never does.
TEST_F(UiScriptRunTest, ExpectSeenWantsTheObjectInFrontOfTheEye) {
  world.create_object("Eye")->add<pb::Camera>();  // at the origin, looking along +Z
  // The doll has a tag but nothing to draw, so the step judges by its position and not by what is
  // rendered.
  pb::Object* doll = world.create_object("Doll");
  doll->set_tag("doll");
  struct Case {
    glm::vec3 at;
    bool active;
    bool seen;
  };
  // The last case repeats the position of the first, so only its being inactive can make the
  // difference.
  const Case cases[] = {
      {{0.0f, 0.0f, 6.0f}, true, true},     // ahead
      {{0.0f, 0.0f, -6.0f}, true, false},   // behind
      {{6.0f, 0.0f, 1.0f}, true, false},    // off to the side
      {{0.0f, 0.0f, 40.0f}, true, false},   // too far
      {{0.0f, 0.0f, 6.0f}, false, false},   // put away
  };
  for (const Case& c : cases) {
    doll->transform().set_position(c.at);
    doll->set_active(c.active);
    // The 0.2 seconds give the step about 12 frames to look again before it fails; the doll does
    // not move meanwhile.
    EXPECT_EQ(run("expect-seen doll within 0.2\n"),
              c.seen ? "" : "s.txt:1: expect-seen doll within 0.2: no active object of that tag is in view")
        << c.at.x << " " << c.at.z;
  }
}

}  // namespace
