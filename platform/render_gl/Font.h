#pragma once
// The interface's type: DejaVu Sans, regular and bold, baked once into one signed-distance atlas
// with stb_truetype. A distance atlas stays sharp from small captions to the big countdown with a
// single bake, and gives text its dark outline for free. Covers printable ASCII and Latin-1;
// anything else draws as '?'.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>


#include <glm/vec2.hpp>

#include "platform/ui/TextLayout.h"

namespace pb::render {

enum class FontFace : std::uint8_t { Regular, Bold };

/// One glyph. Lengths are in em (multiply by the font size in pixels); y is up from the baseline.
struct Glyph {
  glm::vec2 uv_min{0.0f};   // atlas coordinates of the glyph's top left
  glm::vec2 uv_max{0.0f};   // and bottom right
  glm::vec2 offset{0.0f};   // bottom left of the quad from the pen on the baseline
  glm::vec2 size{0.0f};     // quad size; zero for a space
  float advance = 0.0f;
};

class FontAtlas {
 public:
  static constexpr int kBakeEm = 40;    // atlas pixels per em
  static constexpr int kPadding = 6;    // distance range around each glyph (atlas pixels)
  static constexpr int kAtlasWidth = 1024;

  /// Bakes both faces from font files. False with `error` set when a file cannot be read or is
  /// not a font.
  bool load(const std::string& regular_path, const std::string& bold_path, std::string& error);
  /// As load(), but first reads the atlas baked by an earlier run from `cache_file`. The file
  /// names the fonts it was baked from (path, size and modification time) and carries the SHA-256
  /// of its contents; one that is missing, damaged or from other fonts is baked again and
  /// rewritten. An empty `cache_file` always bakes. A cache that cannot be written is only logged.
  bool load_cached(const std::string& regular_path, const std::string& bold_path, const std::string& cache_file,
                   std::string& error);
  /// The atlas as the cache file holds it, made from the font files' `source_key`.
  std::string serialise(std::string_view source_key) const;
  /// Reads what serialise() wrote; false, and this atlas unchanged, when `bytes` is damaged, cut
  /// short or was made from another source key.
  bool deserialise(std::string_view bytes, std::string_view source_key);
  /// What names the font files in a cache: their paths, sizes and modification times, and the
  /// baking constants. Empty when a file cannot be looked at.
  static std::string source_key(const std::string& regular_path, const std::string& bold_path);
  /// Where the atlas is cached between runs: "font-atlas.bin" in the user's cache folder.
  static std::string default_cache_file();
  bool loaded() const { return !pixels_.empty(); }

  int width() const { return width_; }
  int height() const { return height_; }
  /// One byte a pixel, rows from the top; 128 is the glyph's edge, higher is inside.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  /// How much the atlas value rises per em of distance into the glyph (values 0..1).
  static constexpr float distance_per_em() {
    return (128.0f / kPadding) / 255.0f * static_cast<float>(kBakeEm);
  }

  /// The glyph for `codepoint`, '?' when the atlas lacks it.
  const Glyph& glyph(FontFace face, char32_t codepoint) const;
  /// Extra advance between two glyphs (em), printable ASCII pairs only.
  float kerning(FontFace face, char32_t left, char32_t right) const;
  float ascent(FontFace face) const { return faces_[index(face)].ascent; }    // em, positive
  float descent(FontFace face) const { return faces_[index(face)].descent; }  // em, negative
  float line_height(FontFace face) const {
    const Face& f = faces_[index(face)];
    return f.ascent - f.descent + f.line_gap;
  }
  /// Width of one line of UTF-8 text (em), without rich-text handling.
  float measure(FontFace face, std::string_view utf8) const;

  /// The DejaVu Sans file the system installs (fonts-dejavu-core).
  static std::string system_font_path(FontFace face);

 private:
  static constexpr char32_t kFirst = 32;
  static constexpr char32_t kLast = 255;
  static constexpr std::size_t kAsciiCount = 95;  // 32..126
  struct Face {
    std::vector<Glyph> glyphs;  // kFirst..kLast
    std::vector<float> kerning; // kAsciiCount x kAsciiCount
    float ascent = 0.8f, descent = -0.2f, line_gap = 0.0f;
  };
  static std::size_t index(FontFace f) { return static_cast<std::size_t>(f); }
  std::array<Face, 2> faces_;
  std::vector<std::uint8_t> pixels_;
  int width_ = 0;
  int height_ = 0;
};

/// Decodes one UTF-8 code point at `i` and moves `i` past it; malformed bytes give U+FFFD.
using ui::next_code_point;

}  // namespace pb::render
