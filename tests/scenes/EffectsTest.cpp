#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"
#include "match/SceneTags.h"
#include "scenes/Effects.h"

namespace {

std::vector<pb::Object*> live_marks(pb::World& world) {
  std::vector<pb::Object*> out;
  for (pb::Object* o : world.objects())
    if (o && o->name() == "Mark" && o->active_in_hierarchy()) out.push_back(o);
  return out;
}

// Paint marks stay for the match, but their number is bounded: once the pool is full each new
// mark moves the oldest one.
TEST(EffectsTest, LastingMarksAreBoundedAndTheOldestIsMoved) {
  pb::World world(3);
  auto* fx = world.create_object("Effects")->add<scenes::MatchEffects>();
  const glm::quat flat{1, 0, 0, 0};
  for (std::size_t i = 0; i < scenes::MatchEffects::kMarks; ++i)
    fx->Mark({static_cast<float>(i), 0.0f, 0.0f}, flat, {1, 0, 0, 1}, 0.7f);
  ASSERT_EQ(live_marks(world).size(), scenes::MatchEffects::kMarks);
  const pb::Object* oldest = live_marks(world).front();
  EXPECT_EQ(oldest->transform().position().x, 0.0f);

  fx->Mark({-5.0f, 0.0f, 2.0f}, flat, {0, 0, 1, 1}, 0.7f);
  EXPECT_EQ(live_marks(world).size(), scenes::MatchEffects::kMarks) << "no more than the pool holds";
  EXPECT_EQ(oldest->transform().position(), glm::vec3(-5.0f, 0.0f, 2.0f)) << "the oldest mark moved";
  EXPECT_EQ(oldest->get<pb::MeshRenderer>()->colour, glm::vec4(0, 0, 1, 1));
  EXPECT_EQ(fx->marks_made(), scenes::MatchEffects::kMarks + 1);
}

// A splash leaves a lasting mark where it lands on the arena, held by the wall it hit or by
// nothing; a splash on a bot or a downed figure leaves none.
TEST(EffectsTest, ASplashMarksTheArenaButNotABot) {
  const struct {
    std::string_view holder_tag;  // empty: the splash has no parent
    bool marks;
  } cases[] = {{"", true}, {tags::kWalls, true}, {tags::kEnemy, false}, {tags::kRagdoll, false}};
  for (const auto& c : cases) {
    pb::World world(3);
    auto* fx = world.create_object("Effects")->add<scenes::MatchEffects>();
    pb::Object* splash = world.create_object("Splash");
    splash->set_active(false);
    splash->add<scenes::SplashMark>();
    if (!c.holder_tag.empty()) {
      pb::Object* holder = world.create_object("Holder");
      holder->set_tag(c.holder_tag);
      splash->transform().set_parent(&holder->transform(), true);
    }
    splash->set_active(true);
    world.step(1.0 / 60.0);
    EXPECT_EQ(fx->marks_made(), c.marks ? 1u : 0u) << (c.holder_tag.empty() ? "no parent" : c.holder_tag);
  }
}

// Effects draw nothing from the game's random numbers, so a match plays the same with them.
TEST(EffectsTest, EffectsLeaveTheGamesRandomNumbersAlone) {
  pb::World with(9), without(9);
  auto* fx = with.create_object("Effects")->add<scenes::MatchEffects>();
  for (int i = 0; i < 20; ++i) {
    fx->Flash({0, 1, 0}, {0, 0, 1});
    fx->Burst({0, 1, 5}, {0, 0, 10}, {1, 0, 0, 1});
    fx->Mark({0, 0, 5}, glm::quat(1, 0, 0, 0), {1, 0, 0, 1}, 0.7f);
    with.step(1.0 / 60.0);
    without.step(1.0 / 60.0);
  }
  for (int i = 0; i < 10; ++i) EXPECT_EQ(with.random().range(0, 1000), without.random().range(0, 1000));
}

}  // namespace
