// The arena's navigation mesh cache: used when it was made from the same geometry, built again
// and replaced when the geometry changed or the file is damaged; kept in the cache folder, never
// beside the arena, whose shipped mesh is only read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/Log.h"
#include "platform/nav/NavMesh.h"
#include "platform/services/Files.h"
#include "scenes/GameScene.h"
#include "support/ScopedEnv.h"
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

  // The arena's folder holds nothing the game wrote: only the shipped mesh a test put there, if any.
  void expect_arena_folder_untouched(const std::string& arena_path) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(assets.path())) ++n;
    EXPECT_EQ(n, std::filesystem::exists(arena_path + ".navmesh") ? 1u : 0u) << "only a shipped mesh, if any";
  }

  // Whether getting the mesh built it (true) or loaded it from a cache (false).
  bool built(const pb::NavGeometry& g, const std::string& arena_path) {
    pb::LogCapture log;
    const auto mesh = scenes::ArenaNavMesh(g, arena_path);
    EXPECT_TRUE(mesh && mesh->valid());
    return log.contains("Navigation mesh built");
  }

  test::TempDir assets, data, cache_home;
  test::ScopedEnv assets_env{"PAINTBALL_ASSETS", assets.path()};
  test::ScopedEnv cache_env{"XDG_CACHE_HOME", cache_home.path()};
  const std::string cache = cache_home.file("paintball-arena/navmesh/yard.json.navmesh");
};

TEST_F(ArenaNavMeshTest, TheCacheIsUsedUntilTheGeometryChangesOrTheFileIsDamaged) {
  const std::string arena_path = assets.file("yard.json");
  EXPECT_TRUE(built(arena(0), arena_path));
  ASSERT_TRUE(std::filesystem::exists(cache));
  expect_arena_folder_untouched(arena_path);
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

TEST_F(ArenaNavMeshTest, AMeshShippedBesideTheArenaIsReadAndNeverWritten) {
  const std::string arena_path = assets.file("yard.json");
  const std::string shipped = arena_path + ".navmesh";
  const std::string bytes = pb::NavMesh::build(arena(0)).to_cache_bytes(pb::NavMesh::cache_key(arena(0)));
  test::write_file(shipped, bytes);
  EXPECT_FALSE(built(arena(0), arena_path));
  EXPECT_FALSE(std::filesystem::exists(cache)) << "nothing to cache";

  // Another geometry (an edited arena file): built, and cached apart from the shipped mesh.
  EXPECT_TRUE(built(arena(3), arena_path));
  EXPECT_FALSE(built(arena(3), arena_path));
  EXPECT_EQ(slurp(shipped), bytes);
  expect_arena_folder_untouched(arena_path);
}

TEST_F(ArenaNavMeshTest, AnUnwritableOrMissingCacheFolderStillGivesTheMesh) {
  const std::string arena_path = assets.file("yard.json");
  {
    // A plain file where the cache folder would be: nothing can be made inside it.
    test::write_file(cache_home.file("paintball-arena"), "x");
    pb::LogCapture log;
    EXPECT_TRUE(built(arena(0), arena_path));
    EXPECT_TRUE(log.contains("Navigation mesh not cached: " + cache + " cannot be written"));
  }
  {
    test::ScopedEnv no_xdg("XDG_CACHE_HOME", nullptr);
    test::ScopedEnv no_home("HOME", nullptr);
    pb::LogCapture log;
    EXPECT_TRUE(built(arena(0), arena_path));
    EXPECT_TRUE(log.contains("there is no cache folder"));
  }
  expect_arena_folder_untouched(arena_path);
}

}  // namespace
