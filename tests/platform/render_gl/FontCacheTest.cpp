// The baked glyph atlas kept between runs: read back as baked, and baked again when the file is
// damaged, cut short or from other fonts.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render_gl/Font.h"
#include "platform/services/Files.h"
#include "platform/services/Folders.h"
#include "support/TempDir.h"

namespace {

using pb::render::FontAtlas;
using pb::render::FontFace;

// Each test gets its own temporary folder, so no cache file carries over from one to the next. The
// font paths are looked up when the fixture is built, and SetUp then turns them into the key that
// ties a cache to its source fonts.
class FontCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The key is made from the two font files, so both must exist before it is asked for.
    if (!std::filesystem::exists(regular) || !std::filesystem::exists(bold)) GTEST_SKIP() << "no DejaVu fonts";
    key = FontAtlas::source_key(regular, bold);
    ASSERT_FALSE(key.empty());
  }
  static bool same(const FontAtlas& a, const FontAtlas& b) {
    if (a.pixels() != b.pixels() || a.width() != b.width() || a.height() != b.height()) return false;
    for (FontFace f : {FontFace::Regular, FontFace::Bold}) {
      if (a.line_height(f) != b.line_height(f) || a.kerning(f, 'A', 'V') != b.kerning(f, 'A', 'V')) return false;
      for (char32_t c : {U'A', U'g', U'?', U'\u00e9'}) {
        const auto &x = a.glyph(f, c), &y = b.glyph(f, c);
        if (x.uv_min != y.uv_min || x.uv_max != y.uv_max || x.offset != y.offset || x.size != y.size ||
            x.advance != y.advance)
          return false;
      }
    }
    return true;
  }
  // A failed read comes back as an empty string, which then fails the caller's comparison with the
  // expected bytes.
  std::string read(const std::string& path) {
    std::string error;
    return pb::files().read_all(path, 16u << 20, error).value_or("");
  }

  const std::string regular = FontAtlas::system_font_path(FontFace::Regular);
  const std::string bold = FontAtlas::system_font_path(FontFace::Bold);
  std::string key;
  test::TempDir dir;
};

TEST_F(FontCacheTest, TheCacheReadsBackAsBakedAndAFreshFolderIsMade) {
  FontAtlas baked;
  std::string error;
  ASSERT_TRUE(baked.load(regular, bold, error)) << error;
  // Neither parent folder exists yet, so the first load_cached has to create both before it can
  // write.
  const std::string file = dir.file("cache/paintball-arena/font-atlas.bin");
  FontAtlas first;
  ASSERT_TRUE(first.load_cached(regular, bold, file, error)) << error;
  ASSERT_TRUE(std::filesystem::exists(file));
  // By now the file exists, so this load takes the reading path, where the first one had to bake.
  FontAtlas second;
  ASSERT_TRUE(second.load_cached(regular, bold, file, error)) << error;
  EXPECT_TRUE(same(baked, first));
  EXPECT_TRUE(same(baked, second));
}

TEST_F(FontCacheTest, ADamagedOrForeignCacheIsRefusedAndBakedAgain) {
  FontAtlas baked;
  std::string error;
  ASSERT_TRUE(baked.load(regular, bold, error)) << error;
  const std::string good = baked.serialise(key);
  std::string flipped = good;
  // One changed bit leaves the length as it was, so a size check alone would not catch it.
  flipped[flipped.size() / 2] ^= 0x40;
  const std::string cases[] = {
      "", "not a cache", good.substr(0, good.size() - 1), good.substr(0, 40), flipped, good + "x",
  };
  for (const std::string& bytes : cases) {
    FontAtlas a;
    EXPECT_FALSE(a.deserialise(bytes, key)) << bytes.size();
    EXPECT_FALSE(a.loaded());
  }
  FontAtlas other;
  // The bytes are intact here and only the key differs, so the refusal must come from comparing
  // keys.
  EXPECT_FALSE(other.deserialise(good, key + " moved")) << "baked from other fonts";

  const std::string file = dir.file("font-atlas.bin");
  test::write_file(file, flipped);
  FontAtlas rebuilt;
  ASSERT_TRUE(rebuilt.load_cached(regular, bold, file, error)) << error;
  EXPECT_TRUE(same(baked, rebuilt));
  // Comparing whole files works because baking the same fonts again serialises to the same bytes.
  EXPECT_EQ(read(file), good) << "the damaged file is replaced";
}

TEST_F(FontCacheTest, TheAtlasIsKeptInTheGamesCacheFolder) {
  const std::string folder = pb::cache_dir();
  EXPECT_EQ(FontAtlas::default_cache_file(), folder.empty() ? "" : pb::path_join(folder, "font-atlas.bin"));
}

}  // namespace
