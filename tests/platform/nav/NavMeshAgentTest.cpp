/*
 * Walks agents across a small arena with a box in its middle and checks how they plan, steer, stop
 * and keep apart. A NavigationSystem holds the mesh and moves the agents as the world's frames
 * run; a test gives a destination, runs frames and then reads the object's transform and the
 * agent's state. Several tests part an agent from its system or its place, by disabling,
 * teleporting, a late mesh or a full crowd, and check that it finds its way back. Time is
 * simulated, so a walk of several seconds does not wait for the clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <memory>
#include <vector>

#include "TestArena.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "support/TestWorld.h"

namespace {

using test::arena_mesh;
using test::inside_box;

constexpr float kFrame = static_cast<float>(test::TestWorld::kFrame);
// West and east of the box on one line, so a walk between them has to go round it.
const glm::vec3 kWest{-6, 0, 0};
const glm::vec3 kEast{6, 0, 0};

pb::NavMeshAgent* add_bot(pb::World& world, glm::vec3 at, const char* name = "bot") {
  pb::Object* o = world.create_object(name);
  // The position comes before the agent, because adding the agent already tries to place it on the
  // mesh. Added first, it would be placed at the object's starting point instead.
  o->transform().set_position(at);
  return o->add<pb::NavMeshAgent>();
}

// Runs frames until the agent has arrived, at most `seconds`; false when it did not arrive.
bool run_until_arrived(test::TestWorld& world, const pb::NavMeshAgent& agent, double seconds) {
  // The limit is counted in frames of simulated time. Arrival is tested after each frame, so at
  // least one runs even for an agent that is already there, provided the limit allows one.
  for (int i = 0; i < static_cast<int>(seconds / test::TestWorld::kFrame); ++i) {
    world.frames(1);
    if (agent.has_arrived()) return true;
  }
  return false;
}

glm::vec3 position(const pb::NavMeshAgent* agent) { return agent->transform().position(); }

class NavMeshAgentTest : public ::testing::Test {
 protected:
  test::TestWorld world;
  // Declared after the world it works on, so it is built later and destroyed earlier.
  pb::NavigationSystem nav{world, arena_mesh()};
};

TEST_F(NavMeshAgentTest, WalksRoundTheBoxFacingAheadAndStopsAtTheDestination) {
  struct Case {
    float stopping_distance;
    float expected_gap;
  };
  // The gap is where the agent should come to rest: on the goal itself, or 2 units short of it.
  // Both the real distance and remaining_distance() must agree with it.
  for (const Case c : {Case{0.0f, 0.0f}, Case{2.0f, 2.0f}}) {
    SCOPED_TRACE(c.stopping_distance);
    pb::NavMeshAgent* bot = add_bot(world, kWest);
    bot->set_stopping_distance(c.stopping_distance);
    ASSERT_TRUE(bot->set_destination(kEast));

    bool faced_travel = false;
    float turn_per_frame = 0.0f;
    glm::vec3 last_forward = bot->transform().forward();
    // At most 480 frames, so an agent that gets stuck fails the arrival check below instead of
    // looping for ever.
    for (int i = 0; i < 8 * 60 && !bot->has_arrived(); ++i) {
      world.frames(1);
      ASSERT_FALSE(inside_box(position(bot), 0.4f)) << "frame " << i;
      const glm::vec3 v = bot->velocity();
      const glm::vec3 f = bot->transform().forward();
      // Facing is judged only above 3 units per second, as a slow agent has no clear direction and
      // normalising a zero velocity gives no usable vector. A dot product of 0.95 allows about 18
      // degrees between facing and travel.
      if (glm::length(v) > 3.0f && glm::dot(f, glm::normalize(v)) > 0.95f) faced_travel = true;
      // Keeps the largest turn made in one frame. The cap at 1 is needed because rounding can push
      // the dot product of two equal directions slightly above 1, where acos has no result.
      turn_per_frame = std::max(turn_per_frame,
                                glm::degrees(std::acos(std::min(1.0f, glm::dot(f, last_forward)))));
      last_forward = f;
    }
    ASSERT_TRUE(bot->has_arrived());
    EXPECT_TRUE(faced_travel);
    // 120 degrees per second come to 2 degrees in a frame of 1/60 second; the small extra covers
    // rounding.
    EXPECT_LE(turn_per_frame, 120.0f * kFrame + 0.01f) << "turns no faster than angular_speed";

    world.run_for(1.0);  // brakes to a standstill at the stopping distance and stays
    EXPECT_EQ(bot->velocity(), glm::vec3(0.0f));
    EXPECT_TRUE(bot->has_arrived());
    EXPECT_NEAR(glm::distance(position(bot), kEast), c.expected_gap, 0.1f);
    EXPECT_NEAR(bot->remaining_distance(), c.expected_gap, 0.1f);
    EXPECT_TRUE(bot->set_destination(kEast)) << "asking again for the same place";
    world.frames(10);
    EXPECT_EQ(bot->velocity(), glm::vec3(0.0f));
    // Clears the way for the next case. Destruction waits for the end of a frame, so one has to
    // run before another bot starts from the same spot.
    world.destroy(&bot->object());
    world.frames(1);
  }
}

TEST_F(NavMeshAgentTest, DestinationOffTheMeshGoesToItsNearestPoint) {
  for (const glm::vec3 off : {glm::vec3(1.5f, 0, 0.3f), glm::vec3(12, 1, -3)}) {
    SCOPED_TRACE(off.x);
    pb::NavMeshAgent* bot = add_bot(world, {-6, 0, 6});
    ASSERT_TRUE(bot->set_destination(off));
    // The expected point comes from the same mesh with the same search extents as the system uses,
    // so the test depends on no worked-out coordinates.
    const glm::vec3 expected = *arena_mesh()->nearest_point(off, nav.settings().search_extents);
    EXPECT_LT(glm::distance(bot->destination(), expected), 1e-4f);
    ASSERT_TRUE(run_until_arrived(world, *bot, 10.0));
    EXPECT_LT(glm::distance(position(bot), expected), 0.1f);

    // Too far away for the search to find any mesh. A refusal must leave the agent's current goal
    // as it was.
    EXPECT_FALSE(bot->set_destination({40, 0, 0})) << "nothing near: refused";
    EXPECT_LT(glm::distance(bot->destination(), expected), 1e-4f) << "the old one stays";
    world.destroy(&bot->object());
    world.frames(1);
  }
}

TEST_F(NavMeshAgentTest, FollowsADestinationThatMovesEveryFrame) {
  pb::NavMeshAgent* bot = add_bot(world, kWest);
  glm::vec3 target{6, 0, 7};
  for (int i = 0; i < 6 * 60; ++i) {  // the target walks south past the box at 2 units/s
    // At 2 units per second the target covers 12 units in the 360 frames and ends at z = -5, short
    // of the -7 limit.
    target.z = std::max(-7.0f, target.z - 2.0f * kFrame);
    // A new goal in each frame must not hold the agent up while its path is worked out again; it
    // has to keep walking and stay out of the box.
    ASSERT_TRUE(bot->set_destination(target));
    world.frames(1);
    ASSERT_FALSE(inside_box(position(bot), 0.4f)) << "frame " << i;
  }
  ASSERT_TRUE(run_until_arrived(world, *bot, 5.0));
  EXPECT_LT(glm::distance(position(bot), target), 0.1f);
}

TEST_F(NavMeshAgentTest, DisabledAgentStandsStillAndResumesWhereItStands) {
  pb::NavMeshAgent* bot = add_bot(world, kWest);
  ASSERT_TRUE(bot->set_destination(kEast));
  world.run_for(1.0);
  // Makes sure the agent is really moving, so that the zero velocity below is the effect of
  // disabling it.
  ASSERT_GT(glm::length(bot->velocity()), 1.0f);

  bot->set_agent_enabled(false);
  EXPECT_FALSE(bot->agent_enabled());
  EXPECT_EQ(bot->velocity(), glm::vec3(0.0f));
  EXPECT_FALSE(bot->set_destination({6, 0, 6})) << "a disabled agent takes no destination";
  // While disabled, the agent leaves the transform to others. The exact comparisons below would
  // catch even a slight correction of the place or facing set here.
  bot->transform().look_at(position(bot) + glm::vec3(0, 0, -1));  // the bot faces a foe itself
  const glm::vec3 held = position(bot);
  const glm::quat facing = bot->transform().rotation();
  world.run_for(1.0);
  EXPECT_EQ(position(bot), held);
  EXPECT_EQ(bot->transform().rotation(), facing);
  EXPECT_EQ(bot->velocity(), glm::vec3(0.0f));

  bot->set_agent_enabled(true);
  world.frames(1);
  // One frame of walking at 4 units per second is about 0.07 units, so a larger jump would mean
  // the agent caught up on the time it stood still.
  EXPECT_LT(glm::distance(position(bot), held), 4.0f * kFrame) << "resumes from where it stood";
  // Disabling only suspends the walk: the goal set before it is kept, and the one refused
  // meanwhile has left no trace.
  ASSERT_TRUE(run_until_arrived(world, *bot, 8.0)) << "and walks on to the old destination";
  EXPECT_LT(glm::distance(position(bot), kEast), 0.1f);
}

// Moves a walking agent's object across the arena in four ways. Each time the agent must continue
// from the new place towards its old goal, and not pull the object back to where the crowd last
// had it.
TEST_F(NavMeshAgentTest, AgentFollowsItsObjectWhenItIsTeleported) {
  enum class Way { WhileDisabled, WhileInactive, WhileWalking, Warp };
  const glm::vec3 spawn{6, 0, -6};
  for (const Way way : {Way::WhileDisabled, Way::WhileInactive, Way::WhileWalking, Way::Warp}) {
    SCOPED_TRACE(static_cast<int>(way));
    pb::NavMeshAgent* bot = add_bot(world, kWest);
    ASSERT_TRUE(bot->set_destination({-6, 0, 6}));
    world.run_for(0.5);
    switch (way) {
      case Way::WhileDisabled:
        bot->set_agent_enabled(false);
        bot->transform().set_position(spawn);
        world.frames(3);
        bot->set_agent_enabled(true);
        break;
      case Way::WhileInactive:  // a respawn: deactivated, moved, activated again
        bot->object().set_active(false);
        bot->transform().set_position(spawn);
        world.frames(3);
        // An inactive object gives up its place on the mesh, unlike a disabled agent, for which
        // this test makes no such check.
        EXPECT_FALSE(bot->is_on_nav_mesh());
        bot->object().set_active(true);
        break;
      case Way::WhileWalking:
        // Nothing tells the agent about this move; it has to notice that the object is no longer
        // where it left it.
        bot->transform().set_position(spawn);
        break;
      case Way::Warp:
        ASSERT_TRUE(bot->warp(spawn + glm::vec3(0, 3, 0)));  // snapped down to the floor
        EXPECT_LT(glm::distance(position(bot), spawn), 0.05f);
        break;
    }
    world.frames(1);
    EXPECT_TRUE(bot->is_on_nav_mesh());
    // Allows for the one frame just run, in which the agent may already have set off again.
    EXPECT_LT(glm::distance(position(bot), spawn), 4.0f * kFrame);
    ASSERT_TRUE(run_until_arrived(world, *bot, 10.0));
    EXPECT_LT(glm::distance(position(bot), glm::vec3(-6, 0, 6)), 0.1f);
    world.destroy(&bot->object());
    world.frames(1);
  }
}

TEST_F(NavMeshAgentTest, TimeScaleZeroFreezesAgents) {
  pb::NavMeshAgent* bot = add_bot(world, kWest);
  ASSERT_TRUE(bot->set_destination(kEast));
  world.run_for(0.5);
  const glm::vec3 held = position(bot);
  world.time().set_time_scale(0.0f);
  // Frames still run during this second but no scaled time passes, so the position must stay
  // exactly the same.
  world.run_for(1.0);
  EXPECT_EQ(position(bot), held);
  world.time().set_time_scale(1.0f);
  world.frames(1);
  EXPECT_GT(glm::distance(position(bot), held), 0.01f);
}

// The two agents swap places along one line, so they meet head on and each has to give way.
TEST_F(NavMeshAgentTest, CrossingAgentsKeepApart) {
  pb::NavMeshAgent* a = add_bot(world, {-6, 0, -6}, "a");
  pb::NavMeshAgent* b = add_bot(world, {6, 0, -6}, "b");
  ASSERT_TRUE(a->set_destination({6, 0, -6}));
  ASSERT_TRUE(b->set_destination({-6, 0, -6}));
  // Starts above any distance that can occur here, so the first frame sets the real value.
  float closest = 100.0f;
  for (int i = 0; i < 10 * 60 && !(a->has_arrived() && b->has_arrived()); ++i) {
    world.frames(1);
    closest = std::min(closest, glm::distance(position(a), position(b)));
  }
  EXPECT_TRUE(a->has_arrived());
  EXPECT_TRUE(b->has_arrived());
  // Touching agents are as far apart as their two radii together; the factor 0.9 lets them overlap
  // by a tenth of that while they squeeze past.
  EXPECT_GE(closest, 0.9f * (a->radius() + b->radius()));
}

TEST_F(NavMeshAgentTest, ReachesAGoalBesideAStandingAgent) {
  // A neighbour's push must not outweigh the slow pull of a goal close ahead.
  pb::NavMeshAgent* standing = add_bot(world, {0, 0, -6}, "standing");
  pb::NavMeshAgent* walker = add_bot(world, {-6, 0, -6}, "walker");
  const glm::vec3 goal{-1.2f, 0, -6};
  ASSERT_TRUE(walker->set_destination(goal));
  ASSERT_TRUE(run_until_arrived(world, *walker, 5.0));
  EXPECT_LT(glm::distance(position(walker), goal), 0.1f);
  // The standing agent has no goal of its own and must not be shoved aside by the one arriving 1.2
  // units away.
  EXPECT_LT(glm::distance(position(standing), glm::vec3(0, 0, -6)), 0.1f);
}

TEST_F(NavMeshAgentTest, SameInputsGiveTheSameWalk) {
  // Builds a world and a system of its own for each run, so the second starts from nothing the
  // first left behind. The three routes cross near the middle, which brings avoidance into the
  // comparison as well as path finding.
  const auto walk = [] {
    test::TestWorld w;
    pb::NavigationSystem n{w, arena_mesh()};
    std::vector<pb::NavMeshAgent*> bots = {add_bot(w, kWest), add_bot(w, kEast),
                                           add_bot(w, {0, 0, 6})};
    bots[0]->set_destination(kEast);
    bots[1]->set_destination(kWest);
    bots[2]->set_destination({0, 0, -6});
    std::vector<glm::vec3> trace;
    for (int i = 0; i < 4 * 60; ++i) {
      w.frames(1);
      for (auto* b : bots) trace.push_back(position(b));
    }
    return trace;
  };
  // Compares 720 positions exactly, three for each of 240 frames: a difference in the last bit of
  // any of them would fail.
  EXPECT_EQ(walk(), walk());
}

TEST_F(NavMeshAgentTest, SpeedAndAccelerationChangesApplyAtOnce) {
  pb::NavMeshAgent* bot = add_bot(world, {-6, 0, -6});
  ASSERT_TRUE(bot->set_destination({6, 0, -6}));
  world.run_for(1.0);
  bot->set_speed(1.0f);
  // At 100 units per second squared the agent can shed about 1.7 units per second in a frame, so
  // two frames are enough to slow down to 1.
  bot->set_acceleration(100.0f);
  world.frames(2);
  EXPECT_NEAR(glm::length(bot->velocity()), 1.0f, 0.05f);
  bot->set_speed(-3.0f);
  EXPECT_EQ(bot->speed(), 0.0f) << "clamped to its limit";
}

// Takes one agent through each stage in turn: no system, a system with an empty mesh, then a
// usable mesh. The first two are logged and refuse destinations, but do no harm to the agent.
TEST(NavigationSystemTest, AgentsWithoutAMeshStandStillUntilOneArrives) {
  test::TestWorld world;
  pb::LogCapture log;
  pb::NavMeshAgent* early = add_bot(world, kWest, "early");
  EXPECT_TRUE(log.contains("no NavigationSystem in the world of 'early'"));
  EXPECT_FALSE(early->set_destination(kEast));

  auto nav = std::make_unique<pb::NavigationSystem>(world, std::make_shared<const pb::NavMesh>());
  EXPECT_TRUE(log.contains("navigation mesh is empty"));
  EXPECT_FALSE(early->set_destination(kEast));
  world.run_for(0.5);
  EXPECT_EQ(position(early), kWest);
  EXPECT_EQ(early->velocity(), glm::vec3(0.0f));

  // The waiting agent is taken in by this call itself, as the destination is accepted before
  // another frame has run.
  nav->set_nav_mesh(arena_mesh());
  EXPECT_TRUE(early->set_destination(kEast));
  EXPECT_TRUE(run_until_arrived(world, *early, 8.0));

  pb::NavMeshAgent* stray = add_bot(world, {40, 0, 0}, "stray");
  EXPECT_TRUE(log.contains("'stray' is not near the navigation mesh"));
  EXPECT_FALSE(stray->is_on_nav_mesh());
  stray->transform().set_position({-6, 0, 6});
  // An agent that could not be placed is tried again as frames run, so moving its object near the
  // mesh is enough.
  world.frames(1);
  EXPECT_TRUE(stray->is_on_nav_mesh()) << "placed once its object is near the mesh";
  // The system goes while its agents live on. They must let go of it and answer as agents off the
  // mesh.
  nav.reset();
  EXPECT_FALSE(stray->is_on_nav_mesh());
  EXPECT_EQ(stray->velocity(), glm::vec3(0.0f));
}

TEST(NavigationSystemTest, TheSameDestinationAskedAgainIsSnappedOnTheMeshOfTheMoment) {
  // A point in the middle box snaps to the box's walkable top; on a mesh without the box, to the
  // floor below it.
  test::TestWorld world;
  pb::NavigationSystem nav{world, arena_mesh()};
  pb::NavMeshAgent* bot = add_bot(world, kWest);
  const glm::vec3 in_box{0.5f, 1.5f, 0.5f};
  ASSERT_TRUE(bot->set_destination(in_box));
  // Asked twice so that the repeated request, which may be answered from the earlier result, is
  // covered before the mesh changes.
  ASSERT_TRUE(bot->set_destination(in_box));
  EXPECT_NEAR(bot->destination().y, 2.0f, 0.2f);

  pb::NavGeometry open_floor;
  // Takes the full size of the floor, hence twice the half-width of the arena.
  open_floor.add_floor(glm::vec3(0.0f), glm::vec2(2.0f * test::kArenaHalf));
  nav.set_nav_mesh(std::make_shared<const pb::NavMesh>(pb::NavMesh::build(open_floor)));
  // The same point now snaps to height 0 instead of the box top at 2, so a result kept from the
  // old mesh would be off by the height of the box.
  ASSERT_TRUE(bot->set_destination(in_box));
  EXPECT_NEAR(bot->destination().y, 0.0f, 0.2f) << "not the old mesh's point";
}

TEST(NavigationSystemTest, AFullCrowdLetsAgentsInAsPlacesFreeUp) {
  test::TestWorld world;
  pb::CrowdSettings settings;
  // Room for one agent is the smallest crowd that makes the second one wait.
  settings.max_agents = 1;
  pb::NavigationSystem nav{world, arena_mesh(), settings};
  pb::LogCapture log;
  pb::NavMeshAgent* first = add_bot(world, kWest, "first");
  pb::NavMeshAgent* second = add_bot(world, kEast, "second");
  EXPECT_TRUE(first->is_on_nav_mesh());
  EXPECT_FALSE(second->is_on_nav_mesh());
  EXPECT_TRUE(log.contains("the crowd is full (max_agents 1); the agent of 'second' waits"));
  world.destroy(&first->object());
  // The place frees up when the first object is really gone, at the end of this frame, and the
  // waiting agent takes it without being asked.
  world.frames(1);
  EXPECT_TRUE(second->is_on_nav_mesh());
  EXPECT_EQ(nav.agents_on_mesh(), 1);
}

}  // namespace
