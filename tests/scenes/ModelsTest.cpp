#include <gtest/gtest.h>

#include <set>
#include <string>

#include <glm/common.hpp>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"
#include "scenes/Models.h"

namespace {

struct Box {
  glm::vec3 lo{1e9f}, hi{-1e9f};
};

// World-space bounds of every mesh under `t` (each mesh's box, turned with its object).
void grow(const pb::Transform& t, Box& box, std::set<std::string>& names) {
  names.insert(t.object().name());
  if (const auto* mesh = t.object().get<pb::MeshRenderer>()) {
    const glm::mat4 m = t.world_matrix();
    for (int corner = 0; corner < 8; ++corner) {
      const glm::vec3 s{corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f};
      const glm::vec3 p{m * glm::vec4(mesh->offset + s * mesh->size, 1.0f)};
      box.lo = glm::min(box.lo, p);
      box.hi = glm::max(box.hi, p);
    }
  }
  for (const pb::Transform* c = t.first_child(); c; c = c->next_sibling()) grow(*c, box, names);
}

// Every gun has a body, a barrel, a hopper and a grip, and no two guns have the same shape.
TEST(ModelsTest, EachGunHasItsPartsAndItsOwnBounds) {
  pb::World world(1);
  std::vector<Box> boxes;
  for (int gun = 0; gun < scenes::kGunModelCount; ++gun) {
    SCOPED_TRACE(scenes::GunModelName(gun));
    pb::Object* model = scenes::BuildGunModel(world, gun);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->name(), scenes::GunModelName(gun));
    Box box;
    std::set<std::string> names;
    grow(model->transform(), box, names);
    for (const char* part : {"Body", "Barrel", "Hopper", "Grip"}) EXPECT_TRUE(names.count(part)) << part;
    // The muzzle is at the front of the model, at its barrel's end.
    EXPECT_NEAR(scenes::GunMuzzle(gun).z, box.hi.z, 0.02f);
    boxes.push_back(box);
  }
  for (std::size_t a = 0; a < boxes.size(); ++a)
    for (std::size_t b = a + 1; b < boxes.size(); ++b) {
      const glm::vec3 d = glm::abs(boxes[a].lo - boxes[b].lo) + glm::abs(boxes[a].hi - boxes[b].hi);
      EXPECT_GT(d.x + d.y + d.z, 0.03f) << "guns " << a << " and " << b << " have the same bounds";
    }
}

TEST(ModelsTest, AGunOutsideTheListIsLoggedAndBuildsTheFirst) {
  pb::World world(1);
  pb::LogCapture log;
  pb::Object* model = scenes::BuildGunModel(world, 7);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->name(), scenes::GunModelName(0));
  EXPECT_TRUE(log.contains("Gun model 7 does not exist"));
}

}  // namespace
