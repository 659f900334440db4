// Stepping, contact events and queries of the physics world.
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <glm/geometric.hpp>

#include "platform/core/Random.h"
#include "support/PhysicsScene.h"

using test::ContactLog;

namespace {

// Each test gets a new fixture and with it a world and physics of its own, so no body, contact or
// sleep state passes from one test to the next.
class PhysicsWorldTest : public ::testing::Test, protected test::PhysicsScene {};

TEST_F(PhysicsWorldTest, StepsOnScaledFixedTimeAndWritesPoseBack) {
  // The local variable hides the helper of the same name, hence the this-> in front of the call.
  pb::Object* ball = this->ball("ball", {0, 10, 0}, {0, 0, 0}, 0.1f, false, true);
  world.time().set_time_scale(0.0f);
  // Half a second of frames. With no scaled time no step is due, so the position can be compared
  // exactly.
  world.frames(30);
  EXPECT_EQ(ball->transform().position(), glm::vec3(0, 10, 0)) << "time scale 0 stops physics";

  world.time().set_time_scale(1.0f);
  world.frames(60);
  // Semi-implicit Euler over 60 steps of 1/60 s: 9.81 * (1 + 2 + ... + 60) / 3600.
  EXPECT_NEAR(ball->transform().position().y, 10.0f - 9.81f * 1830.0f / 3600.0f, 1e-3f);
  // Sixty steps each add 9.81 / 60 to the speed, which makes 9.81 after one second.
  EXPECT_NEAR(ball->get<pb::Rigidbody>()->velocity().y, -9.81f, 1e-3f);
}

TEST_F(PhysicsWorldTest, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  pb::Object* mover = box("mover", {0, 0.5f, 0}, {1, 1, 1});
  mover->add<pb::Rigidbody>()->set_kinematic(true);  // added after the collider went live
  // The crate is a ball of radius 0.5 with its near side at x = 0.7, a gap of 0.2 from the box's
  // face at 0.5.
  pb::Object* crate = ball("crate", {1.2f, 0.5f, 0}, {0, 0, 0}, 0.5f);
  for (int i = 1; i <= 30; ++i) {
    // Thirty moves of 0.02 bring the box's face from 0.5 to 1.1, well past where the crate's near
    // side began. One frame follows each move, so the push is spread over many small steps and not
    // one jump.
    mover->transform().set_position({0.02f * static_cast<float>(i), 0.5f, 0});
    world.frames(1);
  }
  EXPECT_GT(crate->transform().position().x, 1.2f) << "the kinematic box pushed the crate";
  pb::RaycastHit hit;
  // The box now covers x from 0.1 to 1.1. At its starting place it reached only to 0.5, and this
  // ray would have missed it.
  ASSERT_TRUE(physics.raycast({0.6f, 3, 0}, {0, -1, 0}, 5, hit));
  EXPECT_EQ(&hit.collider->object(), mover) << "the kinematic box is where its transform is";
}

TEST_F(PhysicsWorldTest, ContactEnterIsToldOnceToBothSidesUntilThePairSeparates) {
  pb::Object* floor = box("floor", {0, -0.5f, 0}, {20, 1, 20});
  auto* floor_log = floor->add<ContactLog>();
  // Its lowest point is at 0.6 - 0.5 = 0.1, just above the floor's top at 0, so the touch begins
  // during the run and not at creation.
  pb::Object* crate = ball("crate", {0, 0.6f, 0}, {0, 0, 0}, 0.5f, false, true);
  auto* crate_log = crate->add<ContactLog>();

  world.run_for(2.0);  // lands, then rests touching for many steps
  ASSERT_EQ(crate_log->contacts.size(), 1u);
  ASSERT_EQ(floor_log->contacts.size(), 1u);
  const pb::Contact& c = crate_log->contacts[0];
  EXPECT_EQ(c.other, floor);
  ASSERT_GT(c.point_count, 0);
  EXPECT_NEAR(c.points[0].normal.y, 1.0f, 1e-3f) << "normal points from the floor to the crate";
  // A separation of zero or less means touching or overlapping.
  EXPECT_LE(c.points[0].separation, 0.0f);
  EXPECT_NEAR(c.points[0].point.y, 0.0f, 0.02f) << "point on the floor's surface";
  EXPECT_EQ(floor_log->contacts[0].other, crate);
  // Each side is told the normal from its own view, so the floor's copy is the crate's turned
  // round.
  EXPECT_NEAR(floor_log->contacts[0].points[0].normal.y, -1.0f, 1e-3f);

  // The lift ends the first touch. From here the crate drops 2.5 units, which takes about 0.7 s,
  // so two seconds are enough for it to land again.
  crate->transform().set_position({0, 3, 0});  // game code lifts it clear; it falls again
  world.run_for(2.0);
  EXPECT_EQ(crate_log->contacts.size(), 2u);
  EXPECT_EQ(floor_log->contacts.size(), 2u);

  // Going inactive ends the touch: back in the same place at once, it is a new contact.
  crate->set_active(false);
  // No frame runs between the two calls, so leaving must itself forget the pair. One step is then
  // enough to report it again.
  crate->set_active(true);
  world.frames(1);
  EXPECT_EQ(crate_log->contacts.size(), 3u);
}

TEST_F(PhysicsWorldTest, LayersSetApartPassThroughEachOtherButStillMeetTheRest) {
  // Turns off collisions of layer 10 with itself only. Its pairs with other layers are left alone,
  // as the wall below shows.
  physics.set_layers_collide(10, 10, false);
  auto make = [&](const char* name, float x, float vx, int layer) {
    pb::World::BuildScope scope(world);  // the layer is in place before the body goes live
    pb::Object* o = ball(name, {x, 1, 0}, {vx, 0, 0});
    o->set_layer(layer);
    return o;
  };
  // The balls start 4 apart and close at 10 units per second, so they would meet at x = 0 after
  // about 0.4 s. Returns the log of the first ball and the second ball itself.
  auto fly = [&](int layer) {
    pb::Object* a = make("a", -2, 5, layer);
    pb::Object* b = make("b", 2, -5, layer);
    return std::pair{a->add<ContactLog>(), b};
  };
  auto [apart, apart_b] = fly(10);
  world.run_for(1.0);
  EXPECT_TRUE(apart->contacts.empty()) << "two balls on layer 10 fly through each other";
  // Moving freely, the second ball is near 2 - 5 = -3 after one second.
  EXPECT_GT(apart_b->transform().position().x, -3.5f) << "and are not pushed off their line";

  // The wall's near face is at x = 5.5. The first ball is near 3 by now and needs about half a
  // second more to reach it.
  pb::Object* wall = box("wall", {6, 1, 0}, {1, 3, 3});
  world.run_for(1.0);
  EXPECT_EQ(apart->count_with(wall), 1) << "layer 10 still meets layer 0";

  // The same flight on layer 0 is the control: it shows that the balls' paths do cross and that
  // the layer rule kept the first pair apart.
  auto [meet, meet_b] = fly(0);
  world.run_for(1.0);
  EXPECT_EQ(meet->count_with(meet_b), 1);
}

TEST_F(PhysicsWorldTest, InactiveObjectsTouchNothingAndComeBackWithoutTheirOldMotion) {
  pb::Object* wall = box("wall", {0, 0, 3}, {4, 4, 0.1f});
  auto* wall_log = wall->add<ContactLog>();
  pb::Object* ball = this->ball("ball", {0, 0, 0}, {0, 0, 20});
  // Five frames at 20 units per second cover about 1.7, still short of the wall's face at 2.95.
  world.frames(5);
  ball->set_active(false);
  // Half a second at the old speed would have carried the ball 10 units, far past the wall.
  world.frames(30);
  EXPECT_TRUE(wall_log->contacts.empty());
  // The wall is the one body left in the simulation.
  EXPECT_EQ(physics.live_body_count(), 1u);

  // Back at a new place, still in front of the wall: it must not fly on with its old speed.
  ball->transform().set_position({1, 0, 2});
  ball->set_active(true);
  // With its old speed the ball would cover the 0.95 to the wall's face in about three frames. The
  // exact comparison below asks for no movement at all.
  world.frames(30);
  EXPECT_EQ(ball->transform().position(), glm::vec3(1, 0, 2));
  EXPECT_EQ(ball->get<pb::Rigidbody>()->velocity(), glm::vec3(0.0f));
  EXPECT_TRUE(wall_log->contacts.empty());

  pb::Object* floor = box("floor", {0, -0.5f, 0}, {4, 1, 4});
  auto* floor_log = floor->add<ContactLog>();
  floor->set_active(false);
  // Thirty steps of free fall cover about 1.27, which takes the ball from 0.5 to about -0.77,
  // below the floor's top at 0.
  pb::Object* dropped = this->ball("dropped", {0, 0.5f, 0}, {0, 0, 0}, 0.1f, false, true);
  world.frames(30);
  EXPECT_LT(dropped->transform().position().y, 0.0f) << "an inactive floor holds nothing up";

  // Back where it was, the floor meets what arrived while it was away.
  pb::Object* resting = this->ball("resting", {1, 0.05f, 1}, {0, 0, 0});
  world.frames(2);
  EXPECT_TRUE(floor_log->contacts.empty());
  floor->set_active(true);
  world.frames(1);
  // Counted for this one ball because the dropped ball is at about -0.94 by now, inside the
  // floor's slab from -1 to 0, and may add a contact of its own.
  EXPECT_EQ(floor_log->count_with(resting), 1);
}

TEST_F(PhysicsWorldTest, APairIsToldOnlyWhileBothSidesAreStillAsTheyWereFound) {
  // A ball reaches two boxes in the same step; its handler takes it out of play at the first.
  pb::Object* left = box("left", {-0.15f, 0, 0.65f}, {0.2f, 1, 1});
  pb::Object* right = box("right", {0.15f, 0, 0.65f}, {0.2f, 1, 1});
  auto* left_log = left->add<ContactLog>();
  auto* right_log = right->add<ContactLog>();
  pb::Object* ball = this->ball("ball", {0, 0, 0}, {0, 0, 3}, 0.1f);
  auto* ball_log = ball->add<ContactLog>();
  // Runs from inside the contact report, while the second box's pair from the same step may still
  // be waiting to be told.
  ball_log->then = [&](const pb::Contact&) { ball->set_active(false); };

  world.run_for(0.5);
  ASSERT_EQ(ball_log->contacts.size(), 1u) << "the ball was out of play after its first contact";
  const pb::Object* first = ball_log->contacts[0].other;
  EXPECT_EQ(left_log->contacts.size() + right_log->contacts.size(), 1u);
  // Which box comes first is left open. The test only asks that the box the ball names is also the
  // one that heard of it.
  EXPECT_EQ((first == left ? left_log : right_log)->contacts.size(), 1u)
      << "the box it hit still hears of the contact the ball ended";
}

TEST_F(PhysicsWorldTest, SameInputsGiveTheSameMotion) {
  // Each run builds a whole scene of its own, so nothing learned or cached in the first can steer
  // the second.
  auto run = [](std::array<glm::vec3, 20>& out) {
    test::PhysicsScene s;
    s.box("floor", {0, -0.5f, 0}, {20, 1, 20});
    s.box("wall", {0, 1, 4}, {20, 4, 0.1f});
    std::array<pb::Object*, 20> balls{};
    for (int i = 0; i < 20; ++i) {
      const float f = static_cast<float>(i);
      // Neighbours start 0.3 apart in x and 0.1 in y, more than the 0.2 of two radii, so no pair
      // overlaps at the start. The speeds differ, up to 24 along z, so that the balls hit the wall
      // and floor at different times.
      balls[i] = s.ball("b", {0.3f * f - 3, 1 + 0.1f * f, 0}, {0.2f * f - 2, 2, 5 + f}, 0.1f,
                        true, true);
    }
    s.world.run_for(3.0);
    for (int i = 0; i < 20; ++i) out[i] = balls[i]->transform().position();
  };
  std::array<glm::vec3, 20> first{}, second{};
  run(first);
  run(second);
  // Compared without tolerance: the positions have to match to the last bit, since small
  // differences grow with every bounce.
  EXPECT_EQ(first, second);
}

// A body left at rest sleeps; whatever moves it afterwards must wake it, or it hangs where it lay.
TEST(PhysicsSleepTest, ARestingBodyWakesWhenPushedHitOrGivenAVelocity) {
  struct Case {
    const char* what;
    std::function<void(test::PhysicsScene&, pb::Object& crate)> disturb;
  };
  const Case cases[] = {
      {"a kinematic body walks into it",
       [](test::PhysicsScene& s, pb::Object&) {
         // The capsule's radius is 0.4, so its front goes from x = -1.1 to -0.2 over thirty steps.
         // The crate's near side is at -0.5 and has to give way by about 0.3.
         pb::Object* mover = s.capsule("mover", {-1.5f, 0.9f, 0});
         for (int i = 1; i <= 30; ++i) {
           mover->transform().set_position({-1.5f + 0.03f * static_cast<float>(i), 0.9f, 0});
           s.world.frames(1);
         }
       }},
      {"a ball hits it",
       [](test::PhysicsScene& s, pb::Object&) {
         // The shot has about 2.4 units to cover at 30 units per second and arrives after some
         // five frames. The added mass makes sure the crate moves measurably.
         s.ball("shot", {-3, 0.5f, 0}, {30, 0, 0}, 0.1f)->get<pb::Rigidbody>()->set_mass(5.0f);
         s.world.frames(30);
       }},
      {"game code sets its velocity",
       [](test::PhysicsScene& s, pb::Object& crate) {
         crate.get<pb::Rigidbody>()->set_velocity({2, 0, 0});
         s.world.frames(30);
       }},
  };
  for (const Case& c : cases) {
    // A new scene per case, so the crate is asleep again before each disturbance.
    test::PhysicsScene s;
    s.box("floor", {0, -0.5f, 0}, {20, 1, 20});
    pb::Object* crate = s.ball("crate", {0, 0.5f, 0}, {0, 0, 0}, 0.5f, false, true);
    s.world.run_for(2.0);  // long enough at rest to sleep
    // Taken after settling, so that a small shift while landing does not count as being moved. All
    // three disturbances act along +x, the axis compared below.
    const glm::vec3 rested = crate->transform().position();
    c.disturb(s, *crate);
    EXPECT_GT(crate->transform().position().x, rested.x + 0.05f) << c.what;
  }
}

// A body only leaning starts its fall slowly; it must not fall asleep before it has fallen.
TEST_F(PhysicsWorldTest, ALeaningCapsuleTopplesOverBeforeItSleeps) {
  box("floor", {0, -0.5f, 0}, {20, 1, 20});
  pb::Object* doll = world.create_object("doll");
  doll->transform().set_rotation(glm::angleAxis(glm::radians(12.0f), glm::vec3(1, 0, 0)));
  doll->add<pb::Rigidbody>(60.0f);
  // The capsule is 1.8 high and raised by 0.9, so its lower tip is at the object's origin. The
  // doll thus stands on the floor and leans about its foot.
  doll->add<pb::CapsuleCollider>(0.4f, 1.8f, glm::vec3(0.0f, 0.9f, 0.0f));
  world.run_for(3.0);
  // The y part of the turned up vector is the cosine of the lean: about 0.98 at the 12 degrees it
  // starts with and 0 when lying flat. Below 0.1 means more than 84 degrees.
  const glm::vec3 up = doll->transform().rotation() * glm::vec3(0, 1, 0);
  EXPECT_LT(std::abs(up.y), 0.1f) << "it lies on the floor";
}

TEST_F(PhysicsWorldTest, OnlyPairsWithADynamicBodyAreMade) {
  for (int i = 0; i < 40; ++i) box("stack" + std::to_string(i), {0, 0.01f * static_cast<float>(i), 0}, {2, 1, 2});
  capsule("bot", {0, 0, 0});
  // The boxes' tops range from 0.5 to 0.89 and their undersides from -0.5 to -0.11, so the ball at
  // 0.3 is inside each of them. That makes 40 pairs, and one more with the bot.
  ball("ball", {0, 0.3f, 0}, {0, 0, 0}, 0.1f, false);
  world.frames(2);
  // The kinematic bot and the ball each overlap every box; the boxes among themselves would add
  // 40 * 39 / 2 pairs, the bot 40 more, and none of them can ever touch.
  EXPECT_LE(physics.broadphase_pair_count(), 40u + 1u);
  EXPECT_GE(physics.broadphase_pair_count(), 40u) << "a dynamic body still pairs with the walls";
}

TEST_F(PhysicsWorldTest, OverlapSphereFillsAtMostTheBufferWithLiveCollidersOfTheMask) {
  // A grid of four by three, with x from -3 to 3 and z from 0 to 4. The furthest are about 3.6
  // from the sphere's centre, so all twelve are well inside its radius of 8.
  for (int i = 0; i < 12; ++i)
    capsule("bot" + std::to_string(i), {static_cast<float>(i % 4) * 2 - 3, 0, 2.0f * static_cast<float>(i / 4)});
  box("crate", {0, 0, 1}, {1, 1, 1});                     // layer 0: not in the mask
  capsule("far", {0, 0, 40});                             // outside the sphere
  capsule("gone", {1, 0, 1})->set_active(false);          // inactive
  // Brings the bodies in line with their transforms without stepping, so the queries can run
  // before any frame has.
  physics.sync_transforms();

  std::array<pb::Collider*, 10> ten{};
  ASSERT_EQ(physics.overlap_sphere({0, 0, 2}, 8, ten, pb::layer_bit(9)), 10);
  for (std::size_t i = 0; i < ten.size(); ++i) {
    EXPECT_EQ(ten[i]->object().layer(), 9);
    EXPECT_EQ(ten[i]->object().name().rfind("bot", 0), 0u);
    // No collider may be listed twice, even though two more would have fitted the search than the
    // buffer holds.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(ten[i], ten[j]);
  }
  std::array<pb::Collider*, 20> twenty{};
  EXPECT_EQ(physics.overlap_sphere({0, 0, 2}, 8, twenty, pb::layer_bit(9)), 12);
  EXPECT_EQ(physics.overlap_sphere({0, 0, 2}, 8, twenty), 13) << "all layers: the crate too";
  // An empty buffer is allowed and gives a count of zero, not the number that would have matched.
  EXPECT_EQ(physics.overlap_sphere({0, 0, 2}, 8, std::span<pb::Collider*>{}), 0);
}

TEST_F(PhysicsWorldTest, RaysMeetEachShapeAtItsSurface) {
  pb::Object* turned = box("turned", {0, 0, 0}, {2, 2, 2});
  turned->transform().set_rotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)));
  capsule("upright", {10, 0, 0}, 0.5f, 3.0f);  // cylinder from y -1 to 1, caps to 1.5
  ball("sphere", {20, 0, 0}, {0, 0, 0}, 0.5f);
  physics.sync_transforms();
  struct Case {
    const char* what;
    glm::vec3 from, direction;
    const char* hit;  // nullptr: nothing
    float distance;
    glm::vec3 normal;  // zero: not checked (an edge has no one normal)
  };
  // The turned box shows its edge to the first ray, half a diagonal or the root of 2 from its
  // centre. The second ray's direction is not of unit length, yet its distance is in world units.
  // Off the capsule's axis by 0.3, the cap of radius 0.5 rises 0.4 above its centre at y = 1, so
  // the ray from 5 travels 3.6, and the normal is (0.3, 0.4) / 0.5.
  const Case cases[] = {
      {"turned box, onto its edge", {0, 0, -5}, {0, 0, 1}, "turned", 5 - std::sqrt(2.0f), {}},
      {"turned box, onto a face", {-5, 0, -5}, {1, 0, 1}, "turned", std::sqrt(50.0f) - 1, {-0.7071f, 0, -0.7071f}},
      {"box, from above", {0.2f, 5, 0}, {0, -1, 0}, "turned", 4, {0, 1, 0}},
      {"capsule side", {10, 0.5f, -5}, {0, 0, 1}, "upright", 4.5f, {0, 0, -1}},
      {"capsule top cap", {10, 5, 0}, {0, -1, 0}, "upright", 3.5f, {0, 1, 0}},
      {"capsule cap, off axis", {10.3f, 5, 0}, {0, -1, 0}, "upright", 4 - 0.4f, {0.6f, 0.8f, 0}},
      {"sphere", {20, 0, -5}, {0, 0, 1}, "sphere", 4.5f, {0, 0, -1}},
      {"past the sphere", {20, 0.6f, -5}, {0, 0, 1}, nullptr, 0, {}},
      {"past the capsule's cap", {10, 1.6f, -5}, {0, 0, 1}, nullptr, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pb::RaycastHit hit;
    const bool found = physics.raycast(c.from, c.direction, 20, hit);
    ASSERT_EQ(found, c.hit != nullptr);
    if (!found) continue;
    EXPECT_EQ(hit.collider->object().name(), c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    if (c.normal != glm::vec3(0.0f)) {
      EXPECT_NEAR(glm::distance(hit.normal, c.normal), 0.0f, 1e-3f);
    }
  }
}

TEST_F(PhysicsWorldTest, QueriesSeeStaticBodiesWhereGameCodeMovedThem) {
  pb::Object* wall = box("wall", {0, 0, 5}, {4, 4, 0.2f});
  physics.sync_transforms();
  pb::RaycastHit hit;
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, 20, hit));
  EXPECT_NEAR(hit.distance, 4.9f, 1e-3f);
  wall->transform().set_position({0, 0, 8});
  // No frame runs after the move, so this call alone brings the static body to its new place.
  physics.sync_transforms();
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, 20, hit));
  EXPECT_NEAR(hit.distance, 7.9f, 1e-3f);
  // Going inactive counts at once: the queries below run without another sync.
  wall->set_active(false);
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, 20, hit));
  std::array<pb::Collider*, 4> found{};
  EXPECT_EQ(physics.overlap_sphere({0, 0, 8}, 1, found), 0);
}

TEST_F(PhysicsWorldTest, OverlapsComeInTheOrderTheCollidersJoined) {
  // Joined far from where they end up, in an order unlike both their names and their places.
  std::vector<pb::Object*> joined;
  // The positions are out of order along x, so a result sorted by place would differ from the
  // order of joining.
  for (const float x : {3.0f, -2.0f, 0.5f, 1.0f, -0.5f}) joined.push_back(capsule("c", {x, 0, 0}));
  physics.sync_transforms();
  std::array<pb::Collider*, 8> found{};
  ASSERT_EQ(physics.overlap_sphere({0, 0, 0}, 5, found, pb::layer_bit(9)), 5);
  for (std::size_t i = 0; i < joined.size(); ++i) EXPECT_EQ(&found[i]->object(), joined[i]) << i;
  std::array<pb::Collider*, 2> two{};
  // Five match but two fit, so this also fixes which ones are dropped when the buffer is short.
  ASSERT_EQ(physics.overlap_sphere({0, 0, 0}, 5, two, pb::layer_bit(9)), 2);
  EXPECT_EQ(&two[1]->object(), joined[1]) << "a short buffer keeps the earliest";
  EXPECT_EQ(physics.overlap_sphere({0, 2.3f, 0}, 0.1f, found, pb::layer_bit(9)), 0)
      << "above the caps (0.9 up) by more than the radius";
  // The nearest capsule axes end about 1.0 away, more than the two radii together, 0.4 + 0.2.
  EXPECT_EQ(physics.overlap_sphere({0, 1.2f, 0.5f}, 0.2f, found, pb::layer_bit(9)), 0);
  // The top of the axis at x = 0.5 is 0.4 away, within the 0.6 of both radii. The next capsule, at
  // x = 1, is about 0.64 away and stays out.
  EXPECT_EQ(physics.overlap_sphere({0.5f, 0.9f, 0}, 0.2f, found, pb::layer_bit(9)), 1) << "only the one below";
}

TEST_F(PhysicsWorldTest, RayDoesNotReportTheColliderItStartsInside) {
  pb::Object* self = capsule("self", {0, 0, 0});
  pb::Object* other = capsule("other", {0, 0, 5});
  pb::Object* crate = box("crate", {0, 0, -5}, {1, 1, 1});
  physics.sync_transforms();

  pb::RaycastHit hit;
  // The ray starts at the centre of self. The direction has length 2, yet the distance checked
  // below is 5 - 0.4 = 4.6, so it is measured in world units and not in multiples of the
  // direction.
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 2}, 10, hit));
  EXPECT_EQ(&hit.collider->object(), other);
  EXPECT_NEAR(hit.distance, 4.6f, 0.01f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, 4.5f, hit)) << "beyond max_distance";
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {1, 0, 0}, 10, hit)) << "only itself that way";
  // The capsule ahead begins 4.6 away, beyond this reach of 4, so the only thing there to report
  // would be the crate around the start.
  EXPECT_FALSE(physics.raycast({0, 0, -5}, {0, 0, 1}, 4.0f, hit)) << "from inside the crate";
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, 10, hit, pb::layer_bit(0)))
      << "the mask leaves the capsule out";
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, -1}, 10, hit, pb::layer_bit(0)));
  EXPECT_EQ(&hit.collider->object(), crate);

  // A closed triangle mesh (a cube) has no inside: a ray from within it sees past its faces.
  const std::vector<glm::vec3> v{{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                 {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  // Two triangles a face, wound so that their normals point out of the cube. The last two checks
  // depend on this: one ray meets a front and the other a back.
  const std::vector<std::uint32_t> tri{0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                       3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
  pb::Object* room = world.create_object("room");
  room->transform().set_position({0, 0, 5});
  room->add<pb::MeshCollider>(v, tri);
  physics.sync_transforms();
  ASSERT_TRUE(physics.raycast({0, 0, 8}, {0, 0, -1}, 10, hit));
  EXPECT_EQ(&hit.collider->object(), room) << "the mesh's outside face";
  EXPECT_NEAR(hit.distance, 2.0f, 1e-3f);
  // The start is inside both the mesh and the capsule called other, whose cap reaches y = 0.9.
  // Neither is reported, and the ray goes on through the mesh's face at z = 4 to self.
  ASSERT_TRUE(physics.raycast({0, 0.8f, 5}, {0, 0, -1}, 10, hit));
  EXPECT_EQ(&hit.collider->object(), self) << "from inside the mesh, through its back face";
}

}  // namespace

namespace {

TEST(WorldServicesTest, ThePhysicsSlotHoldsTheFirstLivePhysicsWorld) {
  pb::World world;
  EXPECT_EQ(world.physics(), nullptr);
  EXPECT_EQ(world.navigation(), nullptr);
  EXPECT_EQ(world.input(), nullptr);
  // Held by pointer so that it can be destroyed while the second physics world is still alive.
  auto first = std::make_unique<pb::PhysicsWorld>(world);
  pb::PhysicsWorld second(world);
  EXPECT_EQ(world.physics(), first.get());
  first.reset();
  EXPECT_EQ(world.physics(), &second) << "the one left takes the slot";
}

}  // namespace

namespace {

// Rays through a crowded arena of boxes find the nearest box, as a plain test of every box says.
TEST_F(PhysicsWorldTest, RaysFindTheNearestOfManyBoxes) {
  struct Box {
    glm::vec3 lo, hi;
    pb::Object* object;
  };
  std::vector<Box> boxes;
  // A fixed seed gives the same boxes and rays on each run, so the ray number in a failure message
  // can be found again.
  pb::Random random(7);
  const auto uniform = [&](float a, float b) {
    return a + (b - a) * static_cast<float>(random.range(0, 10001)) / 10000.0f;
  };
  for (int i = 0; i < 40; ++i) {
    const glm::vec3 centre(uniform(-30, 30), uniform(0, 3), uniform(-30, 30));
    const glm::vec3 size(uniform(0.2f, 6), uniform(0.2f, 3), uniform(0.2f, 6));
    // The corners are kept apart from the physics world so that the expected answer is worked out
    // without it.
    boxes.push_back({centre - size * 0.5f, centre + size * 0.5f, box("b" + std::to_string(i), centre, size)});
  }
  physics.sync_transforms();
  // A start inside a box has to be skipped: physics does not report the box around the start,
  // while the slab test would call it a hit at distance 0. The margin also drops starts right on a
  // face.
  const auto inside = [&](glm::vec3 p) {
    for (const Box& b : boxes)
      if (glm::all(glm::greaterThanEqual(p, b.lo - 1e-3f)) && glm::all(glm::lessThanEqual(p, b.hi + 1e-3f))) return true;
    return false;
  };
  int hits = 0;
  for (int n = 0; n < 400; ++n) {
    glm::vec3 from(uniform(-35, 35), uniform(0, 3), uniform(-35, 35));
    if (inside(from)) continue;
    glm::vec3 dir(uniform(-1, 1), uniform(-0.2f, 0.2f), uniform(-1, 1));
    // Too short a direction would normalize badly, or not at all when it is zero.
    if (glm::length(dir) < 0.1f) continue;
    dir = glm::normalize(dir);
    const float reach = uniform(1, 60);
    // Nearest entry by the slab method, box by box.
    float want = reach;
    const pb::Object* nearest = nullptr;
    for (const Box& b : boxes) {
      // The stretch of the ray inside the box so far. Each axis can only narrow it, and the box is
      // missed once t0 passes t1.
      float t0 = 0, t1 = reach;
      for (int a = 0; a < 3 && t0 <= t1; ++a) {
        // Parallel to this pair of faces, where dividing would blow up. A start outside them can
        // never enter, so the stretch is made empty; a start between them sets no limit.
        if (std::abs(dir[a]) < 1e-7f) {
          if (from[a] < b.lo[a] || from[a] > b.hi[a]) t0 = t1 + 1;
          continue;
        }
        // Distances to the two faces. From x = 10 going towards -x, a box from 4 to 6 gives 6 and
        // then 4, and the swap puts the entry first.
        float e0 = (b.lo[a] - from[a]) / dir[a], e1 = (b.hi[a] - from[a]) / dir[a];
        if (e0 > e1) std::swap(e0, e1);
        t0 = std::max(t0, e0);
        t1 = std::min(t1, e1);
      }
      // The comparison with the best so far is strict, so on a tie the earlier box stays the
      // expected one.
      if (t0 <= t1 && t0 < want) {
        want = t0;
        nearest = b.object;
      }
    }
    pb::RaycastHit hit;
    const bool found = physics.raycast(from, dir, reach, hit);
    ASSERT_EQ(found, nearest != nullptr) << n;
    if (!found) continue;
    ++hits;
    EXPECT_NEAR(hit.distance, want, 2e-3f) << n;
    // A distance this far off has already been reported above, and comparing the objects would
    // only add noise.
    if (std::abs(hit.distance - want) > 1e-2f) continue;
    // Boxes that meet the ray at the same distance may be either.
    if (&hit.collider->object() != nearest) {
      EXPECT_NEAR(hit.distance, want, 1e-4f) << n << ": another box, and not at the same distance";
    }
  }
  // Guards against a test that passes because nearly every ray was skipped or met nothing.
  EXPECT_GT(hits, 50) << "many rays meet a box";
}

// A bundle of parallel rays around a line answers each ray as a single ray would, also where only
// the rays at the bundle's edge graze a wall, a crate or a capsule beside the line.
TEST_F(PhysicsWorldTest, ParallelRaysAnswerAsSingleRays) {
  box("floor", {0, -0.5f, 0}, {60, 1, 60});
  // The wall's edge is at x = 1, and the crate, bot and ball sit within about 0.3 of the middle
  // line. Bundles of this width can therefore have some rays hit and others pass.
  box("wall", {4, 1, 10}, {6, 3, 0.3f});
  box("crate", {-0.25f, 0.9f, 6}, {0.2f, 0.2f, 0.2f});
  capsule("bot", {0.3f, 0, 14}, 0.1f, 1.8f);
  ball("ball", {0.1f, 1.1f, 3}, {0, 0, 0}, 0.1f);
  physics.sync_transforms();
  pb::Random random(3);
  const auto uniform = [&](float a, float b) {
    return a + (b - a) * static_cast<float>(random.range(0, 10001)) / 10000.0f;
  };
  for (int n = 0; n < 60; ++n) {
    const glm::vec3 centre(uniform(-1, 1), uniform(0.7f, 1.3f), uniform(-2, 1));
    const glm::vec3 along = glm::normalize(glm::vec3(uniform(-0.1f, 0.1f), uniform(-0.05f, 0.05f), 1.0f));
    const float spread = uniform(0.05f, 0.25f);
    // The direction is nearly along z, so its cross product with the y axis is never close to
    // zero. Side and up are unit vectors at right angles to the rays, which makes spread the true
    // distance from the middle ray.
    const glm::vec3 side = glm::normalize(glm::cross(along, glm::vec3(0, 1, 0)));
    const glm::vec3 up = glm::cross(side, along);
    const std::array<glm::vec3, 5> origins = {centre, centre + side * spread, centre - side * spread,
                                              centre + up * spread, centre - up * spread};
    const float reach = uniform(3, 25);
    std::array<pb::RaycastHit, 5> hits;
    bool found[5];
    // Answers come back by index, one hit and one flag for each origin.
    physics.raycast_parallel(origins, along, reach, hits, found);
    for (std::size_t i = 0; i < origins.size(); ++i) {
      pb::RaycastHit one;
      ASSERT_EQ(found[i], physics.raycast(origins[i], along, reach, one)) << n << " ray " << i;
      // The hit of a ray that found nothing is not compared.
      if (!found[i]) continue;
      EXPECT_EQ(hits[i].collider, one.collider) << n << " ray " << i;
      // Equal to the last bit, not merely close, so a caller can swap one form of the query for
      // the other without changing a result.
      EXPECT_EQ(hits[i].distance, one.distance) << n << " ray " << i;
      EXPECT_EQ(hits[i].normal, one.normal) << n << " ray " << i;
    }
  }
}

}  // namespace
