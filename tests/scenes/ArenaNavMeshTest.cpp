// The arena's navigation mesh cache: used when it was made from the same geometry, built again
// and replaced when the geometry changed or the file is damaged, kept in the data folder when
// the arena's folder cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/Log.h"
#include "platform/nav/NavMesh.h"
#include "platform/services/Files.h"
#include "scenes/GameScene.h"
#include "support/TempDir.h"

namespace {

pb::NavGeometry arena(float box_x) {
  pb::NavGeometry g;
  g.add_floor(glm::vec3(0.0f), glm::vec2(20.0f));
  g.add_box({box_x, 1, 0}, {2, 1, 2});
  return g;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ArenaNavMeshTest : public ::testing::Test {
 protected:
  ArenaNavMeshTest() { pb::set_persistent_data_path(data.path()); }
  ~ArenaNavMeshTest() override { pb::set_persistent_data_path(""); }

  // Whether getting the mesh built it (true) or loaded it from a cache (false).
  bool built(const pb::NavGeometry& g, const std::string& arena_path) {
    pb::LogCapture log;
    const auto mesh = scenes::ArenaNavMesh(g, arena_path);
    EXPECT_TRUE(mesh && mesh->valid());
    return log.contains("Navigation mesh built");
  }

  test::TempDir assets, data;
};

TEST_F(ArenaNavMeshTest, CacheBesideTheArenaIsUsedUntilTheGeometryChangesOrTheFileIsDamaged) {
  const std::string arena_path = assets.file("yard.json");
  const std::string cache = arena_path + ".navmesh";
  EXPECT_TRUE(built(arena(0), arena_path));
  ASSERT_TRUE(std::filesystem::exists(cache));
  EXPECT_FALSE(built(arena(0), arena_path));

  // The loaded mesh is the built one, to the byte.
  const pb::Sha256 key = pb::NavMesh::cache_key(arena(0));
  const auto loaded = scenes::ArenaNavMesh(arena(0), arena_path);
  EXPECT_EQ(loaded->to_cache_bytes(key), pb::NavMesh::build(arena(0)).to_cache_bytes(key));
  EXPECT_EQ(loaded->find_path({-6, 0, 0}, {6, 0, 0}).corners, pb::NavMesh::build(arena(0)).find_path({-6, 0, 0}, {6, 0, 0}).corners);

  EXPECT_TRUE(built(arena(3), arena_path)) << "other geometry";
  EXPECT_FALSE(built(arena(3), arena_path)) << "and its cache replaced the old one";

  std::string bytes = slurp(cache);
  for (const std::size_t at : {std::size_t{5}, std::size_t{60}, bytes.size() - 10}) {
    SCOPED_TRACE(at);
    std::string damaged = bytes;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
    std::ofstream(cache, std::ios::binary | std::ios::trunc) << damaged;
    pb::LogCapture log;
    EXPECT_TRUE(built(arena(3), arena_path));
    EXPECT_EQ(slurp(cache), bytes) << "rebuilt and written again";
    if (at > 11) {  // past the format's magic: this format's bytes, damaged (not another format's)
      EXPECT_TRUE(log.contains("The navigation mesh cache " + cache + " is damaged")) << "a warning names the file";
    }
  }
  std::ofstream(cache, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
  EXPECT_TRUE(built(arena(3), arena_path)) << "cut short";
}

TEST_F(ArenaNavMeshTest, AnUnwritableArenaFolderKeepsTheCacheInTheDataFolder) {
  // A plain file where the arena's folder would be: nothing can be made inside it.
  const std::string blocked = assets.file("not-a-folder");
  std::ofstream(blocked) << "x";
  const std::string arena_path = blocked + "/yard.json";
  EXPECT_TRUE(built(arena(0), arena_path));
  EXPECT_TRUE(std::filesystem::exists(data.file("cache/yard.json.navmesh")));
  EXPECT_FALSE(built(arena(0), arena_path));
}

}  // namespace
