// Scene switching, background loads and objects kept across loads.
#include <gtest/gtest.h>

#include "support/TestWorld.h"

using test::TestWorld;

namespace {

// A long-lived service: the first copy keeps itself, a later copy destroys itself at once.
struct Service : pb::Behaviour {
  // Shared by all worlds and tests, which is why SetUp clears it before a scene is loaded.
  static inline Service* instance = nullptr;
  void awake() override {
    if (instance && instance != this) {
      // The copy returns before it touches instance, so the first service stays the registered
      // one.
      world().destroy(&object());
      return;
    }
    instance = this;
    world().keep_across_loads(&object());
  }
  void on_destroy() override {
    // A later copy is destroyed too, and without this check it would clear the pointer to the
    // first.
    if (instance == this) instance = nullptr;
  }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Service::instance = nullptr;
    for (const char* name : {"menu", "match"}) {
      // The captured name points to a string literal, so it stays valid for as long as the scene
      // is registered.
      world.register_scene(name, [name](pb::World& w) {
        w.create_object(std::string(name) + "-object");
        w.create_object("service")->add<Service>();
      });
    }
  }
  TestWorld world;
};

TEST_F(SceneTest, BackgroundLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
  world.load_scene_now("menu");
  auto op = world.load_scene_async("match");
  ASSERT_TRUE(op);
  // Set before the first frame, so the load cannot switch scenes before the test holds it back.
  op->allow_scene_activation = false;
  float last = 0.0f;
  for (int i = 0; i < 10; ++i) {
    world.frames(1);
    EXPECT_GE(op->progress(), last);
    last = op->progress();
  }
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->is_done());
  EXPECT_EQ(world.scene_name(), "menu");
  EXPECT_NE(world.find("menu-object"), nullptr);

  op->allow_scene_activation = true;
  world.frames(1);
  EXPECT_TRUE(op->is_done());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(world.scene_name(), "match");
  EXPECT_EQ(world.find("menu-object"), nullptr);
  EXPECT_NE(world.find("match-object"), nullptr);
}

TEST_F(SceneTest, KeptObjectsSurviveLoadsAndLaterCopiesDestroyThemselves) {
  world.load_scene_now("menu");
  Service* first = Service::instance;
  ASSERT_NE(first, nullptr);
  pb::Handle<Service> first_handle(first);

  world.load_scene("match");
  // load_scene switches during a frame, unlike load_scene_now, so the world has to run before the
  // result is checked.
  world.frames(2);
  EXPECT_EQ(world.scene_name(), "match");
  EXPECT_TRUE(first_handle);
  EXPECT_EQ(Service::instance, first);
  // The match scene also created a service of its own, which must be gone by now.
  EXPECT_EQ(world.object_count(), 2u) << "the kept service and match-object";
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndIgnored) {
  world.load_scene_now("menu");
  // An unknown name gives no operation to wait on, so callers have to check for null.
  EXPECT_EQ(world.load_scene_async("nowhere"), nullptr);
  world.load_scene("nowhere");
  world.frames(1);
  EXPECT_EQ(world.scene_name(), "menu");
}

}  // namespace
