/*
 * Drives FigureMotion in small hand-built worlds and reads the outcome back from the scene. Each
 * test builds a bot inside a BuildScope, sets the component's fields directly and lets BuildFigure
 * fill its joints. One then switches the bot off with and without health left and compares the
 * colours of two downed figures; the other runs fixed 1/60 s steps and measures how far a leg
 * turns from rest.
 */
#include <gtest/gtest.h>

#include "combat/enemy.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Animator.h"
#include "platform/render/MeshRenderer.h"
#include "scenes/FigureMotion.h"
#include "scenes/Models.h"
#include "scenes/Player.h"
#include "scenes/Prefabs.h"

namespace {

const glm::vec4 kJersey{0.1f, 0.8f, 0.3f, 1.0f};

// A missing child gives a colour of -1 in every channel, which can never equal kJersey, so a
// renamed part shows up as a failed comparison instead of a null dereference.
glm::vec4 jersey_of(const pb::Object& root) {
  const pb::Transform* figure = root.transform().find("Figure");
  const pb::Transform* body = figure ? figure->find("Body") : nullptr;
  const pb::Transform* torso = body ? body->find("JerseyTorso") : nullptr;
  return torso ? torso->object().get<pb::MeshRenderer>()->colour : glm::vec4(-1.0f);
}

// A bot that goes down paints the downed figure lying at its feet in its own colours, and only
// that one: another downed figure elsewhere keeps its own.
TEST(FigureMotionTest, AFallenBotPaintsTheFigureAtItsFeet) {
  pb::World world(1);
  pb::LogCapture quiet;
  pb::Object* bot = nullptr;
  scenes::FigureMotion* motion = nullptr;
  enemy* brain = nullptr;
  pb::Object* here = nullptr;
  pb::Object* elsewhere = nullptr;
  {
    pb::World::BuildScope scope(world);
    bot = world.create_object("Bot");
    bot->transform().set_position({3.0f, scenes::kBodyCentre, 4.0f});
    brain = bot->add<enemy>();
    motion = bot->add<scenes::FigureMotion>();
    scenes::FigureColours colours;
    colours.jersey = kJersey;
    motion->colours = colours;
    motion->brain = brain;
    // The bot's origin is kBodyCentre above the floor, so lowering the figure by the same amount
    // puts its base at (3, 0, 4), exactly where `here` is created.
    scenes::BuildFigure(world, &bot->transform(), colours, {0.0f, -scenes::kBodyCentre, 0.0f}, &motion->joints);
    here = world.instantiate(scenes::RagdollPrefab(), {3.0f, 0.0f, 4.0f}, glm::quat(1, 0, 0, 0));
    elsewhere = world.instantiate(scenes::RagdollPrefab(), {-6.0f, 0.0f, 1.0f}, glm::quat(1, 0, 0, 0));
  }
  const glm::vec4 plain = jersey_of(*elsewhere);
  ASSERT_NE(plain, kJersey);

  bot->set_active(false);  // hidden while alive (a pause of its own): nothing is painted
  EXPECT_NE(jersey_of(*here), kJersey);
  bot->set_active(true);

  // Health has to reach zero before the bot is switched off: the deactivation is what triggers the
  // painting, and the health at that moment decides whether it happens.
  brain->Health = 0.0f;
  bot->set_active(false);
  EXPECT_EQ(jersey_of(*here), kJersey);
  EXPECT_EQ(jersey_of(*elsewhere), plain);
}

// Running swings the legs; standing still leaves them at rest.
TEST(FigureMotionTest, LegsSwingOnlyWhileRunning) {
  pb::World world(1);
  pb::Object* bot = nullptr;
  pb::Animator* animator = nullptr;
  scenes::FigureMotion* motion = nullptr;
  {
    pb::World::BuildScope scope(world);
    bot = world.create_object("Bot");
    animator = bot->add<pb::Animator>();
    motion = bot->add<scenes::FigureMotion>();
    motion->animator = animator;
    scenes::BuildFigure(world, &bot->transform(), {}, glm::vec3(0.0f), &motion->joints);
  }
  const glm::quat rest = motion->joints.left_leg->local_rotation();
  for (int i = 0; i < 20; ++i) world.step(1.0 / 60.0);
  EXPECT_EQ(motion->joints.left_leg->local_rotation(), rest);
  animator->set_float("running", 1.0f);
  float widest = 0.0f;
  for (int i = 0; i < 40; ++i) {
    world.step(1.0 / 60.0);
    // The inverse of rest times the current rotation is the turn away from rest. The largest value
    // over 40 frames is kept because a single sample could catch the leg in mid-swing near rest.
    widest = std::max(widest, glm::degrees(glm::angle(glm::inverse(rest) * motion->joints.left_leg->local_rotation())));
  }
  EXPECT_GT(widest, 15.0f);
}

}  // namespace
