#include <gtest/gtest.h>

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/Camera.h"
#include "platform/render_gl/DrawList.h"
#include "platform/render_gl/Mesh.h"
#include "platform/render/WorldBar.h"
#include "platform/ui/Widgets.h"
#include "support/TestWorld.h"

namespace {

using pb::MeshRenderer;
using pb::Primitive;
using pb::render::Batch;
using pb::render::DrawLists;
using pb::render::Instance;

// An eye at the origin looking along +Z, and helpers to put meshes in front of it.
class DrawListTest : public ::testing::Test {
 protected:
  DrawListTest() {
    eye = world.create_object("Eye");
    eye->add<pb::Camera>();
  }

  MeshRenderer* mesh(const char* name, glm::vec3 at, Primitive p = Primitive::Box,
                     glm::vec4 colour = glm::vec4(1.0f), pb::Transform* parent = nullptr) {
    pb::Object* o = world.create_object(name, parent);
    o->transform().set_position(at);
    return o->add<MeshRenderer>(p, colour);
  }

  DrawLists build() {
    DrawLists lists;
    pb::render::build_draw_lists(world, 16.0f / 9.0f, lists);
    return lists;
  }

  static std::vector<glm::vec3> positions(const DrawLists& d, const std::vector<Batch>& batches) {
    std::vector<glm::vec3> out;
    for (const Batch& b : batches)
      for (std::uint32_t i = 0; i < b.count; ++i) out.emplace_back(d.instances[b.first + i].model[3]);
    return out;
  }

  test::TestWorld world;
  pb::Object* eye = nullptr;
};

TEST_F(DrawListTest, EachMeshLandsInItsPassAndWhatTheEyeCannotSeeIsLeftOut) {
  mesh("Wall", {0, 0, 10});
  mesh("Behind", {0, 0, -10});
  mesh("FarLeft", {-30, 0, 10});
  mesh("Tower", {3, 6, -3});  // behind the eye toward the sun: its shadow falls in view
  mesh("Glass", {0, 0, 5}, Primitive::Box, {1, 1, 1, 0.5f});
  mesh("Splash", {1, 0, 9}, Primitive::Disc)->decal = true;
  mesh("Sticker", {-1, 0, 9}, Primitive::Plane)->decal = true;
  mesh("Gun", {0.2f, -0.2f, 0.4f}, Primitive::Box, glm::vec4(1.0f), &eye->transform());
  pb::Object* hidden = world.create_object("Hidden");
  hidden->transform().set_position({0, 0, 12});
  hidden->add<MeshRenderer>(Primitive::Sphere, glm::vec4(1.0f));
  hidden->set_active(false);
  world.destroy(&mesh("Doomed", {0, 1, 10})->object());  // still in the scene until the frame ends

  const DrawLists d = build();
  ASSERT_TRUE(d.view.has_camera);
  EXPECT_EQ(positions(d, d.opaque), std::vector<glm::vec3>{glm::vec3(0, 0, 10)});
  EXPECT_EQ(positions(d, d.transparent), std::vector<glm::vec3>{glm::vec3(0, 0, 5)});
  EXPECT_EQ(positions(d, d.splashes).size(), 1u);
  EXPECT_EQ(positions(d, d.decals).size(), 1u);
  EXPECT_EQ(positions(d, d.overlay).size(), 1u);
  EXPECT_EQ(d.culled, 3u);
  // Shadows fall from meshes out of view too, but never from see-through ones or decals, nor from
  // what lies far outside the stretch of the view the shadow map covers.
  std::vector<glm::vec3> casters;
  for (const Instance& i : d.shadow_instances) casters.emplace_back(i.model[3]);
  EXPECT_NE(std::find(casters.begin(), casters.end(), glm::vec3(0, 0, 10)), casters.end());
  EXPECT_NE(std::find(casters.begin(), casters.end(), glm::vec3(3, 6, -3)), casters.end());
  EXPECT_EQ(std::find(casters.begin(), casters.end(), glm::vec3(-30, 0, 10)), casters.end());
  EXPECT_EQ(std::find(casters.begin(), casters.end(), glm::vec3(0, 0, 5)), casters.end()) << "glass";
  EXPECT_LE(casters.size(), 3u);
}

TEST_F(DrawListTest, DecalsLiftAlongTheirOwnNormal) {
  // One splash on the floor, one on a wall facing the eye (its up axis turned to -Z).
  mesh("FloorSplash", {0, 0, 8}, Primitive::Disc)->decal = true;
  MeshRenderer* wall = mesh("WallSplash", {2, 1, 8}, Primitive::Disc);
  wall->decal = true;
  wall->object().transform().set_rotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0)));

  const DrawLists d = build();
  const auto at = positions(d, d.splashes);
  ASSERT_EQ(at.size(), 2u);
  const float lift = glm::length(at[0] - glm::vec3(0, 0, 8));
  EXPECT_GT(lift, 0.001f);
  EXPECT_LT(lift, 0.05f);
  EXPECT_NEAR(at[0].y - 0.0f, lift, 1e-6f);                     // straight up off the floor
  EXPECT_NEAR(at[1].z - 8.0f, -lift, 1e-6f);                    // out of the wall, toward the eye
  EXPECT_NEAR(glm::length(at[1] - glm::vec3(2, 1, 8)), lift, 1e-6f);
}

TEST_F(DrawListTest, TransparentMeshesComeFarToNearAndOpaqueOnesNearFirst) {
  for (float z : {6.0f, 14.0f, 10.0f}) mesh("Glass", {0, 0, z}, Primitive::Sphere, {1, 1, 1, 0.4f});
  for (float z : {6.0f, 14.0f, 10.0f}) mesh("Crate", {1, 0, z}, Primitive::Sphere);
  // A glowing streak between the panes has a program of its own, and still its place in depth.
  mesh("Streak", {0, 0, 12}, Primitive::Sphere, {1, 1, 1, 0.4f})->surface = pb::Surface::Glow;
  const DrawLists d = build();
  const auto glass = positions(d, d.transparent);
  const auto crates = positions(d, d.opaque);
  ASSERT_EQ(glass.size(), 4u);
  ASSERT_EQ(crates.size(), 3u);
  EXPECT_FLOAT_EQ(glass[0].z, 14.0f);
  EXPECT_FLOAT_EQ(glass[1].z, 12.0f);
  EXPECT_FLOAT_EQ(glass[3].z, 6.0f);
  ASSERT_EQ(d.transparent.size(), 3u) << "pane, streak, the two nearer panes";
  EXPECT_EQ(d.transparent[1].look, pb::render::kLookGlow);
  EXPECT_FLOAT_EQ(crates[0].z, 6.0f);
  EXPECT_FLOAT_EQ(crates[2].z, 14.0f);
  EXPECT_EQ(d.opaque.size(), 1u) << "one mesh, one batch";
}

// Spheres and capsules far away, in the view or in the shadow map, get coarser meshes; near
// ones and the gun in view (however small) keep the full one, and a taller window means finer.
TEST_F(DrawListTest, FarRoundMeshesAreCoarserAndNearOnesAndTheGunInViewAreFull) {
  mesh("Near", {0, 0, 3}, Primitive::Sphere);
  mesh("Far", {0, 0, 25}, Primitive::Sphere)->size = glm::vec3(0.2f);  // a paintball
  MeshRenderer* gun = mesh("Gun", {0, -0.3f, 1}, Primitive::Capsule, glm::vec4(1.0f), &eye->transform());
  gun->size = glm::vec3(0.01f, 0.1f, 0.01f);
  auto detail_at = [](const DrawLists& d, const std::vector<Batch>& batches, const std::vector<Instance>& instances,
                      float z) {
    for (const Batch& b : batches)
      for (std::uint32_t i = 0; i < b.count; ++i)
        if (instances[b.first + i].model[3].z == z) return int(b.mesh.detail);
    ADD_FAILURE() << "nothing at z " << z << " among " << d.instances.size() << " instances";
    return -1;
  };
  const DrawLists d = build();
  EXPECT_EQ(detail_at(d, d.opaque, d.instances, 3.0f), 0);
  EXPECT_EQ(detail_at(d, d.opaque, d.instances, 25.0f), pb::render::kDetailLevels - 1);
  EXPECT_EQ(detail_at(d, d.overlay, d.instances, 1.0f), 0);
  EXPECT_EQ(detail_at(d, d.shadow, d.shadow_instances, 25.0f), pb::render::kDetailLevels - 1);

  DrawLists tall;
  pb::render::build_draw_lists(world, 16.0f / 9.0f, tall, pb::render::kDefaultSunDirection, 4320.0f);
  EXPECT_LT(detail_at(tall, tall.opaque, tall.instances, 25.0f), pb::render::kDetailLevels - 1);
}

// A bot's health bar: a dark frame and a fill from the left, by its Image's fill amount.
TEST_F(DrawListTest, WorldBarIsFramedAndFilledFromTheLeft) {
  pb::Object* bar = world.create_object("Healthbar");
  bar->transform().set_position({0, 2, 10});
  auto* fill = bar->add<pb::Image>();
  fill->fill_method = pb::FillMethod::Horizontal;
  fill->set_fill_amount(0.25f);
  auto* look = bar->add<pb::WorldBar>();
  look->size = {1.0f, 0.1f};
  look->image = fill;
  pb::Object* hud = world.create_object("Canvas");
  hud->add<pb::Canvas>();
  pb::ui::make_widget(world, "HudImage", &hud->transform())->add<pb::Image>();

  const DrawLists d = build();
  ASSERT_EQ(d.bars.size(), 1u);
  ASSERT_EQ(d.bars[0].count, 2u) << "frame and fill; the canvas image is not in the world";
  const Instance& frame = d.instances[d.bars[0].first];
  const Instance& filled = d.instances[d.bars[0].first + 1];
  EXPECT_NEAR(glm::length(glm::vec3(filled.model[0])), 0.25f, 1e-5f);
  EXPECT_GT(glm::length(glm::vec3(frame.model[0])), 1.0f);
  // The fill's centre sits left of the bar's (the eye's right is +X here).
  EXPECT_NEAR(filled.model[3].x, -0.375f, 1e-3f);
  EXPECT_EQ(d.canvases, std::vector<const pb::Object*>{hud});

  fill->set_fill_amount(0.0f);
  EXPECT_EQ(build().bars[0].count, 1u) << "an empty bar keeps only its frame";
  bar->set_active(false);
  EXPECT_TRUE(build().bars.empty()) << "a hidden bar leaves the lists";
}

// What is drawn follows activation as it changes, and the eye is the first camera to go live.
TEST_F(DrawListTest, ListsFollowActivationAndKeepTheirOrder) {
  MeshRenderer* near_crate = mesh("Near", {0, 0, 6});
  mesh("Far", {0, 0, 12});
  pb::Object* other_eye = world.create_object("OtherEye");
  other_eye->transform().set_position({0, 0, 30});
  other_eye->add<pb::Camera>();

  EXPECT_EQ(build().view.eye, glm::vec3(0.0f));
  near_crate->object().set_active(false);
  EXPECT_EQ(positions(build(), build().opaque).size(), 1u);
  near_crate->object().set_active(true);
  EXPECT_EQ(positions(build(), build().opaque).size(), 2u);
  eye->set_active(false);
  EXPECT_EQ(build().view.eye, glm::vec3(0, 0, 30));
  eye->set_active(true);
  EXPECT_EQ(build().view.eye, glm::vec3(0.0f)) << "back in its place, ahead of the later camera";
}

TEST(DrawListWithoutCamera, DrawsNoWorldButStillFindsTheInterface) {
  test::TestWorld world;
  world.create_object("Box")->add<MeshRenderer>(Primitive::Box, glm::vec4(1.0f));
  world.create_object("Canvas")->add<pb::Canvas>();
  DrawLists d;
  pb::render::build_draw_lists(world, 1.5f, d);
  EXPECT_FALSE(d.view.has_camera);
  EXPECT_TRUE(d.instances.empty());
  EXPECT_TRUE(d.shadow_instances.empty());
  EXPECT_EQ(d.canvases.size(), 1u);
}

}  // namespace

namespace {

TEST(DrawListFieldOfView, AHorizontalFieldOfViewStaysTheSameInWideWindows) {
  test::TestWorld world;
  auto* camera = world.create_object("Eye")->add<pb::Camera>();
  camera->horizontal_fov_degrees = 90.0f;
  DrawLists lists;
  for (float aspect : {16.0f / 9.0f, 21.0f / 9.0f, 4.0f / 3.0f}) {
    pb::render::build_draw_lists(world, aspect, lists);
    // x' = x / (z tan(h/2)): with h = 90 degrees, one unit across at one unit away is the edge.
    EXPECT_NEAR(lists.view.projection[0][0], 1.0f, 1e-4f) << aspect;
  }
  camera->horizontal_fov_degrees = 60.0f;
  pb::render::build_draw_lists(world, 16.0f / 9.0f, lists);
  EXPECT_NEAR(lists.view.projection[0][0], 1.0f / std::tan(glm::radians(30.0f)), 1e-4f);
}

}  // namespace
