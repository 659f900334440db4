// Routines: when they run, how their waits count time, when they end.
#include <gtest/gtest.h>

#include "support/TestWorld.h"

using test::TestWorld;

namespace {

// Its routines leave traces for the tests: the log shows the order of steps, resumed_at the moment
// a wait ended.
struct Ticker : pb::Behaviour {
  std::vector<std::string> log;
  double resumed_at = -1.0;

  pb::Routine wait_scaled(float s) {
    log.push_back("before");
    co_await pb::seconds(s);
    // Real time, not scaled time, so the length of a wait can be measured even when the time scale
    // is 0.
    resumed_at = time().realtime_since_startup();
    log.push_back("after");
  }
  pb::Routine wait_real(float s) {
    co_await pb::realtime_seconds(s);
    resumed_at = time().realtime_since_startup();
  }
  // Counts before it waits, so the start itself adds one and n further frames give n + 1. It has
  // no end of its own and runs until it is stopped from outside.
  pb::Routine count_frames(int* counter) {
    for (;;) {
      ++*counter;
      co_await pb::next_frame();
    }
  }
  pb::Routine child() {
    log.push_back("child-begin");
    co_await pb::seconds(0.5f);
    log.push_back("child-end");
  }
  pb::Routine parent() {
    log.push_back("parent-begin");
    co_await child();
    log.push_back("parent-end");
  }
  pb::Routine wait_for_flag(const bool* flag) {
    // The predicate reads the caller's bool through a pointer, so that bool must outlive the
    // routine.
    co_await pb::until([flag] { return *flag; });
    log.push_back("flag");
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  TestWorld world;
  Ticker* ticker = world.create_object("ticker")->add<Ticker>();
};

TEST_F(RoutineTest, StartingRunsToTheFirstWaitAtOnce) {
  ticker->start_routine(ticker->wait_scaled(1.0f));
  EXPECT_EQ(ticker->log, (std::vector<std::string>{"before"}));
  world.run_for(0.9);
  EXPECT_EQ(ticker->log.size(), 1u);
  // 0.9 + 0.15 = 1.05 s in total, which passes the 1 s wait with a few frames to spare.
  world.run_for(0.15);
  EXPECT_EQ(ticker->log, (std::vector<std::string>{"before", "after"}));
}

TEST_F(RoutineTest, ScaledWaitsFollowTheTimeScale) {
  struct Case {
    float scale;
    double real_seconds_to_run;
    bool resumed;
  };
  // A 1 s wait: frozen at 0, about 1000 s of real time at 0.001, 0.5 s at 2.
  for (const Case c : {Case{0.0f, 100.0, false}, Case{0.001f, 990.0, false},
                       Case{0.001f, 1001.0, true}, Case{2.0f, 0.51, true}}) {
    // A fresh world for each case, so that neither the clock nor the time scale carries over.
    TestWorld w;
    auto* t = w.create_object("t")->add<Ticker>();
    w.time().set_time_scale(c.scale);
    t->start_routine(t->wait_scaled(1.0f));
    w.run_for(c.real_seconds_to_run);
    // "before" is logged at the start in every case, so two entries mean that the wait has ended.
    EXPECT_EQ(t->log.size() == 2, c.resumed) << "scale " << c.scale << ", " << c.real_seconds_to_run << " s";
  }
}

TEST_F(RoutineTest, RealtimeWaitsIgnoreTheScale) {
  world.time().set_time_scale(0.0f);
  ticker->start_routine(ticker->wait_real(1.0f));
  world.run_for(1.02);
  // A wait ends on a frame, so it may be late by up to one frame of 1/60 s.
  EXPECT_NEAR(ticker->resumed_at, 1.0, 1.0 / 60.0 + 1e-9);
}

TEST_F(RoutineTest, RoutineEndsWhenItsOwnerIsDeactivatedOrDestroyed) {
  int frames = 0;
  ticker->start_routine(ticker->count_frames(&frames));
  EXPECT_EQ(frames, 1);
  world.frames(3);
  EXPECT_EQ(frames, 4);

  // Off and on again with no frame in between, so the routine has to end at the deactivation
  // itself; a check made in the next frame would find the object active.
  ticker->object().set_active(false);
  ticker->object().set_active(true);
  world.frames(3);
  EXPECT_EQ(frames, 4) << "deactivation ends the routine for good";

  ticker->start_routine(ticker->count_frames(&frames));
  world.destroy(&ticker->object());
  world.frames(3);
  // 4 + 1 at the start + 1 in the next frame: the destroy takes effect only after routines have
  // had their turn in that frame.
  EXPECT_EQ(frames, 6) << "it ran once at start and once in the frame of the destroy";
  EXPECT_EQ(world.routine_count(), 0u);
}

TEST_F(RoutineTest, SubRoutinesAndPredicatesResumeTheCaller) {
  bool flag = false;
  ticker->start_routine(ticker->parent());
  ticker->start_routine(ticker->wait_for_flag(&flag));
  // Long enough for the child's 0.5 s wait, with the flag still false, so "flag" has to come last
  // in the log.
  world.run_for(0.6);
  flag = true;
  world.frames(1);
  EXPECT_EQ(ticker->log,
            (std::vector<std::string>{"parent-begin", "child-begin", "child-end", "parent-end", "flag"}));
}

TEST_F(RoutineTest, StopRoutineEndsOnlyThatOne) {
  int a = 0;
  int b = 0;
  const pb::RoutineId first = ticker->start_routine(ticker->count_frames(&a));
  ticker->start_routine(ticker->count_frames(&b));
  ticker->stop_routine(first);
  world.frames(2);
  EXPECT_EQ(a, 1);
  // One count at the start and one in each of the two frames; the stopped routine keeps just its
  // first.
  EXPECT_EQ(b, 3);
}

TEST_F(RoutineTest, InactiveBehaviourCannotStartARoutine) {
  int frames = 0;
  ticker->object().set_active(false);
  // The refused start returns the id 0. The routine object already exists as the argument, but its
  // body has not begun, so the counter stays at 0.
  EXPECT_EQ(ticker->start_routine(ticker->count_frames(&frames)), 0u);
  EXPECT_EQ(frames, 0);
}

}  // namespace

namespace {

struct Holder : pb::Behaviour {
  std::shared_ptr<int> kept;
  pb::Routine inner(std::shared_ptr<int> token) {
    co_await pb::seconds(100.0f);
    (void)token;
  }
  // The token is moved on, so while this waits only the inner routine's argument owns it.
  pb::Routine outer(std::shared_ptr<int> token) { co_await inner(std::move(token)); }
  pb::Routine hold(std::shared_ptr<int> token) {
    co_await pb::seconds(0.1f);
    auto copy = token;
    // A raw pointer, so that the predicate does not become one more owner and upset the count. The
    // value is 7 and never becomes 0, so the wait lasts until the owner goes.
    const int* seen = copy.get();
    co_await pb::until([seen] { return *seen == 0; });
  }
};

// What a waiting routine holds is let go exactly once when its owner goes, with a scene switch
// as with a destroy.
TEST(RoutineLifetimeTest, AnOwnerThatGoesReleasesWhatItsRoutineHoldsOnce) {
  TestWorld world;
  // An empty scene: loading it does nothing but clear away the objects of the test.
  world.register_scene("a", [](pb::World&) {});
  auto token = std::make_shared<int>(7);
  pb::Object* o = world.create_object("holder");
  auto* h = o->add<Holder>();
  h->kept = token;
  h->start_routine(h->hold(token));
  world.frames(20);
  EXPECT_EQ(token.use_count(), 4) << "the test, the member, the frame's argument and its copy";
  world.load_scene_now("a");
  // The member, the argument and the copy have each let go once, from 4 owners down to the test's
  // own.
  EXPECT_EQ(token.use_count(), 1);

  // The same for a routine that waits inside a sub-routine.
  pb::Object* p = world.create_object("parent");
  auto* parent = p->add<Holder>();
  parent->start_routine(parent->outer(token));
  world.frames(5);
  EXPECT_EQ(token.use_count(), 2) << "the test and the sub-routine's argument";
  world.load_scene_now("a");
  EXPECT_EQ(token.use_count(), 1);
}

}  // namespace
