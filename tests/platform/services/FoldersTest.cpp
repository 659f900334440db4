// Where the shipped files are looked up and where caches go.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/services/Folders.h"
#include "support/ScopedEnv.h"

namespace {

using test::ScopedEnv;

TEST(FoldersTest, ATestRunFromTheBuildTreeFindsItsAssetsAndCachesBesideTheBuild) {
  // A null value stands for an unset variable, so the lookup has no given folder and must find the
  // assets by itself.
  ScopedEnv assets("PAINTBALL_ASSETS", nullptr);
  // This path is set so that the last check means something: a cache folder taken from the user's
  // setting would start with /elsewhere/cache.
  ScopedEnv xdg("XDG_CACHE_HOME", "/elsewhere/cache");
  const std::filesystem::path dir = pb::assets_dir();
  EXPECT_TRUE(std::filesystem::exists(dir / "arenas" / "paint_yard.json")) << dir;
  EXPECT_TRUE(std::filesystem::exists(dir.parent_path() / "CMakeCache.txt")) << dir;
  EXPECT_TRUE(pb::assets_in_build_tree());
  EXPECT_EQ(pb::cache_dir(), (dir.parent_path() / "cache").string()) << "the build tree's caches stay in it";
}

TEST(FoldersTest, GivenAssetsCacheInTheUsersCacheFolder) {
  // Nothing here creates this folder; the setting comes back as given. It stays in force through
  // the loop below, so the cases reach the user's cache folder and not the build tree's.
  ScopedEnv assets("PAINTBALL_ASSETS", "/opt/arenas-of-mine");
  EXPECT_EQ(pb::assets_dir(), "/opt/arenas-of-mine");
  EXPECT_FALSE(pb::assets_in_build_tree());

  struct Case {
    const char* xdg;
    const char* home;
    const char* cache;
  };
  const Case cases[] = {
      {"/x/cache", "/home/p", "/x/cache/paintball-arena"},
      {"relative/cache", "/home/p", "/home/p/.cache/paintball-arena"},  // only absolute XDG paths count
      {"", "/home/p", "/home/p/.cache/paintball-arena"},
      {nullptr, "/home/p", "/home/p/.cache/paintball-arena"},
      {nullptr, nullptr, ""},  // nowhere to cache
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    ScopedEnv xdg("XDG_CACHE_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    // A null HOME with no XDG path gives an empty string, not a relative folder.
    EXPECT_EQ(pb::cache_dir(), c.cache);
  }
}

}  // namespace
