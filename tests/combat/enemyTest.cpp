// The bot's rules, with bots built from the game's own template in a small walled yard.
#include <gtest/gtest.h>

#include "combat/BotDifficulty.h"
#include "combat/ObjectPooling.h"
#include "combat/PBbehaviour.h"
#include "combat/enemy.h"
#include "match/CombatRecord.h"
#include "match/AIManager.h"
#include "match/GameHandler.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Widgets.h"
#include "scenes/Bot.h"
#include "scenes/MatchScene.h"
#include "scenes/Prefabs.h"
#include "support/GameWorld.h"

namespace {

// Builds a small yard for each test, puts bots from the first bot template in it and checks their
// sight, firing, damage, retreat, roaming and return. The constructor sets the game mode, loads
// the yard and runs one frame; after that the helpers add bots, walls, roaming points and balls as
// a test needs them. Some tests call a bot's method directly and read the result at once, others
// let the world run and look at where the bot ended up. The roster ties it together: bots, player
// and spawn points are all listed there, and many tests edit those lists to set up a situation.
class EnemyTest : public test::GameWorldFixture {
 protected:
  explicit EnemyTest(GameModes mode = GameModes::FFA) {
    // Set before the scene loads, so everything the load starts already sees this mode.
    GameManager::Instance().currentmode = mode;
    world.register_scene("yard", [](pb::World& w) {
      scenes::MatchCore m = scenes::BuildMatchCore(w, {0.0f, 1.0f, -20.0f});
      m.roster->RunStartSequence = false;
      // The player and a far bystander are in play, so a bot or two are never "the last left".
      m.roster->EnemiesList.push_back(m.player.root);
      // The stuck-bot test uses entries 0 and 1 of this list as the combatants that occupy spawn
      // points, so the order of these two pushes matters.
      m.roster->EnemiesList.push_back(w.create_object("Bystander"));
      // A block is placed by its centre: at height -0.5 and 1 thick, its top lies at 0, one unit
      // below where the bots are placed.
      scenes::BuildBlock(w, "Floor", {0, -0.5f, 0}, {60, 1, 60}, 0, "walls", glm::vec4(1));
    });
    world.load_scene_now("yard");
    roster = AIManager::Instance();
    handler = GameHandler::Instance();
    // The ball pools are built in this frame; hit() and the tests that shoot directly draw from
    // them.
    world.frames(1);
  }

  // Yaw 0 faces +z and 180 faces -z. The bot joins the roster as well as the world, and gets a
  // sight radius of 10 and an angle limit of 90 whatever its level. Tests that call
  // ApplyDifficulty afterwards set the radius again.
  enemy* bot_at(glm::vec3 p, float yaw = 0.0f, const char* name = "Bot") {
    pb::Object* o = world.instantiate(*scenes::BotTemplates()[0], p,
                                      glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
    auto* e = o->get<enemy>();
    e->EnemyName = name;
    e->maxradius = 10;
    e->maxangle = 90;
    roster->EnemiesList.push_back(o);
    return e;
  }
  // The yard's floor as the bots' navigation mesh, with nothing on it.
  void walk_on_open_yard() {
    pb::NavGeometry yard;
    yard.add_floor(glm::vec3(0.0f), glm::vec2(60.0f));
    navigation.set_nav_mesh(std::make_shared<const pb::NavMesh>(pb::NavMesh::build(yard)));
  }
  // Only creates and tags the point; the caller must also put it in the roster's dummyEnemies.
  pb::Object* roaming_point(glm::vec3 p) {
    pb::Object* point = world.create_object("RoamingPoint");
    point->set_tag("dummyenemy");
    point->transform().set_position(p);
    return point;
  }
  void wall_at(glm::vec3 p) { scenes::BuildBlock(world, "Wall", p, {4, 3, 0.5f}, 0, "walls", glm::vec4(1)); }
  // Bots and walls placed since the last frame have moved only their transforms. Without the sync
  // the sight ray would be tested against old collider positions. The check also sets
  // CurrentTarget, which callers read afterwards.
  bool sees(enemy* e) {
    physics.sync_transforms();
    return e->checkEnemyRadius();
  }
  // A ball from `shooter` hitting `target` now.
  void hit(enemy* target, pb::Object* shooter, int damage) {
    pb::Object* muzzle = world.create_object("muzzle");
    const glm::vec3 to = target->transform().position();
    // Two units off on the -z side, so a wall or bot standing there would take the ball instead.
    muzzle->transform().set_position(to + glm::vec3(0, 0, -2));
    muzzle->transform().look_at(to);
    pb::Object* ball = ObjectPooling::instance->get()->spawnObject("red", muzzle->transform(), shooter);
    ball->get<PBbehaviour>()->Shoot(muzzle->transform(), 1000.0f, damage);
    world.destroy(muzzle);
    // Gives the ball time to fly and land, so callers can check the outcome right away. Tests that
    // time something after a hit must count these 0.3 seconds.
    world.run_for(0.3);
  }

  // Borrowed from the singleton of the loaded scene; a test that loads the scene again must fetch
  // it again.
  AIManager* roster = nullptr;
  GameHandler* handler = nullptr;
};

// Hands the mode to the base constructor because it has to be in place before the yard loads. In
// this mode a killed bot returns, while in free-for-all it stays out.
class WarEnemyTest : public EnemyTest {
 protected:
  WarEnemyTest() : EnemyTest(GameModes::WAR) {}
};

// Both limits are tried on either side. The radius is 10, so 8 is seen and 10.6 is not. A target
// at (6, 0) is exactly 90 degrees off and is missed, while (6, 0.2) is about 88 degrees off and is
// seen.
TEST_F(EnemyTest, SightNeedsRangeAStrictAngleAndAClearLine) {
  struct Case {
    const char* what;
    glm::vec3 other;
    bool wall_between;
    bool seen;
  };
  const Case cases[] = {
      {"ahead, in range", {0, 1, 8}, false, true},
      {"ahead, beyond the radius", {0, 1, 10.6f}, false, false},
      {"exactly at the half-angle", {6, 1, 0}, false, false},
      {"just inside the half-angle", {6, 1, 0.2f}, false, true},
      {"behind a wall", {0, 1, 8}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh yard for each case, or the previous case's bots and wall would still be there to be
    // seen or to block the view.
    world.load_scene_now("yard");
    roster = AIManager::Instance();
    enemy* looker = bot_at({0, 1, 0});
    enemy* other = bot_at(c.other);
    if (c.wall_between) wall_at({0, 1.5f, 4});
    EXPECT_EQ(sees(looker), c.seen);
    EXPECT_EQ(looker->CurrentTarget.get() == &other->object(), c.seen);
  }
}

// Seeing a target and having room for the shot are separate checks. Here inVision is true while
// nextTimetoFire keeps its starting 0, which shows that no shot was taken.
TEST_F(EnemyTest, SeenPastACornerTheBallWouldHitItWalksOnInsteadOfFiring) {
  enemy* looker = bot_at({0, 1, 0});
  bot_at({0, 1, 8}, 180, "Other");
  // The wall's edge is 0.05 from the centre line: the sight ray clears it, a 0.1 ball does not.
  pb::Object* wall = scenes::BuildBlock(world, "Corner", {0.55f, 1.5f, 4}, {1, 3, 0.5f}, 0, "walls",
                                        glm::vec4(1));
  world.run_for(looker->Difficulty().reactionSeconds + 0.1);  // past its reaction time
  EXPECT_TRUE(looker->inVision);
  EXPECT_EQ(looker->nextTimetoFire, 0.0) << "no shot into the corner";
  EXPECT_TRUE(looker->Enemyagent->agent_enabled()) << "it moves instead of standing";

  world.destroy(wall);
  world.frames(3);
  EXPECT_GT(looker->nextTimetoFire, 0.0) << "a clear line: it fires";
  // It stands to fire, or steps across the line when its level strafes.
  EXPECT_EQ(looker->Enemyagent->agent_enabled(), looker->Difficulty().strafeUnits > 0.0f);
}

// Calls shootPlayer directly and runs no frame, so the ball still has its launch position and
// velocity when it is measured. The player stands 2 units higher and 6 away, so a muzzle left
// turned would differ clearly from its rest pose.
TEST_F(EnemyTest, TheMuzzleTurnsToThePlayerForOneShotOnly) {
  enemy* e = bot_at({0, 1, 0});
  roster->heroplayer->transform().set_position({0, 3, 6});  // above the bot's sight line
  const glm::quat rest = e->Bulletspawnpoint->local_rotation();
  e->CurrentTarget = roster->heroplayer;
  e->shootPlayer();
  const glm::quat after = e->Bulletspawnpoint->local_rotation();
  // A quaternion and its negative are the same rotation, hence the absolute value; 1 means no turn
  // is left.
  EXPECT_NEAR(std::abs(glm::dot(after, rest)), 1.0f, 1e-5f);
  pb::Object* ball = world.find("Ball(Clone)");
  ASSERT_NE(ball, nullptr);
  // The ball itself flies at the player, off the line by no more than the level's aim error.
  const glm::vec3 v = glm::normalize(ball->get<pb::Rigidbody>()->velocity());
  const glm::vec3 to_player = glm::normalize(roster->heroplayer->transform().position() -
                                             ball->transform().position());
  const float error = e->Difficulty().aimErrorStartDegrees + e->Difficulty().aimErrorSettledDegrees;
  // The dot product of two unit vectors is the cosine of the angle between them, so a larger value
  // means a smaller miss. Half a degree is added as slack.
  EXPECT_GT(glm::dot(v, to_player), std::cos(glm::radians(error + 0.5f)));
}

// A heal adds 10, and only if that cannot pass 100: 90 becomes 100, 40 becomes 50, but 91 would
// become 101 and is left alone.
TEST_F(EnemyTest, HealsOnlyAtNinetyOrBelow) {
  enemy* e = bot_at({0, 1, 0});
  for (const auto& [before, after] : {std::pair{90.0f, 100.0f}, {91.0f, 91.0f}, {40.0f, 50.0f}}) {
    e->Health = before;
    e->TakeHealth();
    EXPECT_FLOAT_EQ(e->Health, after) << before;
  }
}

TEST_F(EnemyTest, KillCreditAndMessages) {
  enemy* victim = bot_at({0, 1, 0}, 0, "Rex");
  enemy* other = bot_at({20, 1, 20}, 0, "Nova");
  // Less than the ball's 10 damage, so a single hit kills and each counter below should move by
  // exactly one.
  victim->Health = 5;
  hit(victim, roster->heroplayer.get(), 10);
  EXPECT_EQ(victim->killedBy, "YOU");
  EXPECT_EQ(handler->pkills, 1);
  EXPECT_NE(world.find("Message(Clone)"), nullptr);
  EXPECT_EQ(world.find("Message(Clone)")->get<pb::Text>()->text, "YOU Killed Rex");
  EXPECT_FALSE(victim->object().active_self()) << "free-for-all: out for good";
  EXPECT_EQ(std::count(roster->EnemiesList.begin(), roster->EnemiesList.end(),
                       pb::Handle<pb::Object>(&victim->object())), 0);
  EXPECT_NE(world.find("Ragdoll(Clone)"), nullptr);
  const CombatRecord* mine = roster->heroplayer->get<CombatRecord>();
  EXPECT_EQ(mine->Hits, 1);
  EXPECT_EQ(mine->Kills, 1);
  EXPECT_EQ(mine->LongestStreak, 1);
  EXPECT_EQ(victim->object().get<CombatRecord>()->Deaths, 1);

  // A fresh victim, shot by a bot this time: killedBy takes the shooter's EnemyName instead of
  // "YOU", and the player's count stays at 1.
  enemy* second = bot_at({-10, 1, 0}, 0, "Juno");
  second->Health = 5;
  hit(second, &other->object(), 10);
  EXPECT_EQ(second->killedBy, "Nova");
  EXPECT_EQ(handler->pkills, 1) << "a bot's kill is not the player's";
}

// A bot's own ball still runs the hit handling, which shows the bar and records the shooter's
// name; only the damage is left out.
TEST_F(EnemyTest, OwnBallShowsTheBarButDoesNoHarm) {
  enemy* e = bot_at({0, 1, 0}, 0, "Ziggy");
  hit(e, &e->object(), 30);
  EXPECT_FLOAT_EQ(e->Health, 100.0f);
  EXPECT_TRUE(e->Healthbar->active_self());
  EXPECT_EQ(e->killedBy, "Ziggy");
}

// With the limit applied to the square, an attacker counts as close within about 3.16 units, far
// less than the sight radius. Far, at 4 units, is therefore named in killedBy but does not become
// the target.
TEST_F(EnemyTest, CloseAttackerBecomesTheTarget) {
  // Squared distances are compared with maxradius (10) itself: 3.25 is close, 16 is not.
  enemy* e = bot_at({0, 1, 0});
  enemy* near = bot_at({1, 1, -1.5f}, 0, "Near");
  enemy* far = bot_at({0, 1, -4}, 0, "Far");
  // Hands the contact to the bot directly, so no flight or collision is involved. The ball is
  // still spawned and shot first, since it carries the shooter and the damage.
  auto touch = [&](enemy* shooter) {
    pb::Object* ball = ObjectPooling::instance->get()->spawnObject("red", shooter->transform(), &shooter->object());
    ball->get<PBbehaviour>()->Shoot(shooter->transform(), 1000.0f, 1);
    pb::Contact contact;
    contact.other = ball;
    e->on_contact(contact);
  };
  e->CurrentTarget = roster->heroplayer;  // 20 units away
  touch(far);
  EXPECT_EQ(e->CurrentTarget.get(), roster->heroplayer.get());
  EXPECT_EQ(e->killedBy, "Far");
  touch(near);
  EXPECT_EQ(e->CurrentTarget.get(), &near->object());
}

// The distances from where the bot dies are 5, 12, 12 and 3, so the last of the equal farthest
// points wins.
TEST_F(WarEnemyTest, ComesBackAtTheFarthestSpawnPointLaterOnATie) {
  enemy* e = bot_at({0, 1, 0});
  roster->spawnPoints.clear();
  for (glm::vec3 p : {glm::vec3(5, 1, 0), glm::vec3(0, 1, 12), glm::vec3(-12, 1, 0), glm::vec3(0, 1, 3)}) {
    pb::Object* point = world.create_object("SpawnPoint");
    point->transform().set_position(p);
    roster->spawnPoints.push_back(point);
  }
  e->Health = 5;
  hit(e, roster->heroplayer.get(), 10);
  EXPECT_FALSE(e->object().active_self());
  EXPECT_EQ(e->farest.get(), roster->spawnPoints[2].get()) << "(-12,0) ties (0,12) and comes later";
  // With the 0.3 seconds inside hit(), the bot is still out after 1.8 seconds and back by 2.2.
  world.run_for(1.5);
  EXPECT_FALSE(e->object().active_self());
  world.run_for(0.4);
  EXPECT_TRUE(e->object().active_self());
  EXPECT_FLOAT_EQ(e->Health, 100.0f);
  EXPECT_FLOAT_EQ(e->healthFiller->fill_amount(), 1.0f);
  EXPECT_NEAR(glm::distance(e->transform().position(), glm::vec3(-12, 1, 0)), 0.0f, 0.3f);
  world.frames(1);
  EXPECT_EQ(e->healthFiller->colour, pb::colours::green);
}

// The bot's two remedies come in turn: the target is unchanged at 1.5 seconds, replaced by 2.5,
// and the bot itself is moved by 10.5.
TEST_F(EnemyTest, AStuckBotRepathsAndIsLaterPlacedOnAFreeSpawnPoint) {
  walk_on_open_yard();
  roster->dummyEnemies.clear();
  for (glm::vec3 p : {glm::vec3(20, 1, 20), glm::vec3(-20, 1, 20), glm::vec3(20, 1, -20)})
    roster->dummyEnemies.push_back(roaming_point(p));
  // Combatants stand on two spawn points; the third is free.
  roster->spawnPoints.clear();
  for (glm::vec3 p : {glm::vec3(-15, 1, -15), glm::vec3(15, 1, 5), glm::vec3(-15, 1, 15)}) {
    pb::Object* point = world.create_object("SpawnPoint");
    point->transform().set_position(p);
    roster->spawnPoints.push_back(point);
  }
  // The player takes the third spawn point and the bystander the first, which leaves (15, 1, 5) as
  // the only free one.
  roster->EnemiesList[0]->transform().set_position({-15, 1, 15});
  roster->EnemiesList[1]->transform().set_position({-15, 1, -15});

  enemy* e = bot_at({0, 1, 0});
  e->Enemyagent->set_speed(0.0f);  // it wants to walk and cannot
  e->CurrentTarget = roster->dummyEnemies[0];
  world.run_for(1.5);
  EXPECT_EQ(e->CurrentTarget.get(), roster->dummyEnemies[0].get()) << "not yet given up";
  world.run_for(1.0);
  EXPECT_NE(e->CurrentTarget.get(), roster->dummyEnemies[0].get()) << "re-pathed to another roaming point";
  EXPECT_LT(glm::distance(e->transform().position(), glm::vec3(0, 1, 0)), 1.0f) << "still stuck";
  world.run_for(8.0);
  EXPECT_LT(glm::distance(e->transform().position(), glm::vec3(15, 1, 5)), 1.0f) << "placed on the free spawn point";
}

TEST_F(EnemyTest, AChaserGivesUpWhereItLastSawItsTarget) {
  walk_on_open_yard();
  pb::Object* roam = roaming_point({-20, 1, -20});
  roster->dummyEnemies = {roam};

  enemy* chaser = bot_at({0, 1, 0});
  // Hard, but hunting the player only as the last bot: this one must go back to roaming.
  static BotDifficulty hard = *FindBotDifficulty("Hard");
  hard.huntPlayerFrom = 2;
  chaser->ApplyDifficulty(hard);
  chaser->maxradius = 10;
  enemy* prey = bot_at({0, 1, 6}, 0, "Prey");
  world.frames(2);
  ASSERT_TRUE(chaser->inVision);
  prey->transform().set_position({25, 1, 25});  // gone out of sight
  // Tracks the closest approach over the whole run, because by the last frame the chaser may have
  // left the spot for the roaming point.
  float nearest = 1e9f;
  for (int frame = 0; frame < 150; ++frame) {
    world.frames(1);
    nearest = std::min(nearest, glm::distance(chaser->transform().position(), glm::vec3(0, 1, 6)));
  }
  EXPECT_LT(nearest, 2.0f) << "walked to the last sighting";
  EXPECT_EQ(chaser->CurrentTarget.get(), roam) << "and, the target gone, went back to roaming";
}

// The line from the attacker at (0, 8) to the hidden point crosses z = 1 at x = -4.2, inside the
// wall, which spans -6 to -2. The line to the open point passes at x = 5.25 and is clear.
TEST_F(EnemyTest, AHurtBotBreaksOffToCoverHealsThereAndFightsWhoeverFindsIt) {
  walk_on_open_yard();
  // Two roaming points: one in the open, one behind a wall from the attacker.
  pb::Object* hidden = roaming_point({-6, 1, -2});
  roster->dummyEnemies = {roaming_point({6, 1, 0}), hidden};
  wall_at({-4, 1.5f, 1});

  enemy* bot = bot_at({0, 1, 0});
  bot->ApplyDifficulty(*FindBotDifficulty("Hard"));
  bot->maxradius = 12;
  enemy* attacker = bot_at({0, 1, 8}, 180.0f, "Attacker");
  attacker->maxradius = 0;  // it sees nobody and never fires back
  world.frames(2);
  ASSERT_TRUE(bot->inVision);
  // Taken before the bot is hurt, so shots from the fight do not count against the retreat.
  const int shots = bot->object().get<CombatRecord>()->Shots;
  bot->Health = bot->Difficulty().retreatBelowHealth - 10.0f;
  world.frames(2);
  EXPECT_EQ(to_string(bot->State()), "Retreating");
  bool reached = false;
  for (int frame = 0; frame < 240 && !reached; ++frame) {
    world.frames(1);
    reached = glm::distance(bot->transform().position(), hidden->transform().position()) < 1.7f;
  }
  EXPECT_TRUE(reached) << "walked to the roaming point out of the attacker's sight";
  EXPECT_EQ(bot->object().get<CombatRecord>()->Shots, shots) << "and fired at nobody on the way";
  const float hurt = bot->Health;
  // Long enough for two heals of 10 at one a second, hence the 20 expected.
  world.run_for(2.1);
  EXPECT_GE(bot->Health, hurt + 20.0f) << "healing as at a roaming point, once a second";

  // Whoever comes round the wall it fights from where it waits.
  attacker->transform().set_position({-6, 1, -8});
  world.frames(3);
  EXPECT_TRUE(bot->inVision);
  EXPECT_NE(to_string(bot->State()), "Retreating");
}

// The nearer bot is about 4.5 units away and the player 8, both in view and neither hiding the
// other, so only the level's preferPlayer decides.
TEST_F(EnemyTest, ALevelThatPutsThePlayerFirstLooksPastANearerBot) {
  pb::Object* player = roster->heroplayer.get();
  player->transform().set_position({0, 1, 8});
  enemy* bot = bot_at({0, 1, 0});
  enemy* nearer = bot_at({2, 1, 4}, 0.0f, "Nearer");
  (void)nearer;
  for (const char* level : {"Normal", "Expert"}) {
    SCOPED_TRACE(level);
    bot->ApplyDifficulty(*FindBotDifficulty(level));
    bot->maxradius = 12;
    bot->maxangle = 90;
    ASSERT_TRUE(sees(bot));
    EXPECT_EQ(bot->CurrentTarget->name() == "player", bot->Difficulty().preferPlayer);
  }
}

// Replacing the list drops the bystander, leaving just this bot and the player.
TEST_F(EnemyTest, WithTwoLeftEveryResetHuntsThePlayer) {
  enemy* e = bot_at({0, 1, 0});
  roster->EnemiesList = {pb::Handle<pb::Object>(&e->object()), roster->heroplayer};
  e->ResetTarget();
  EXPECT_EQ(e->CurrentTarget.get(), roster->heroplayer.get());
}

}  // namespace
