#include "platform/render_gl/Font.h"

#include <algorithm>
#include <cstring>

#include <stb_truetype.h>

#include "platform/services/Files.h"

namespace pb::render {
namespace {

constexpr std::size_t kMaxFontBytes = 16u << 20;

struct Bitmap {
  std::vector<std::uint8_t> pixels;
  int width = 0;
  int height = 0;
};

}  // namespace

char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  int extra = 0;
  char32_t cp = 0;
  if (b0 < 0x80) {
    ++i;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1Fu;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0Fu;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07u;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + static_cast<std::size_t>(extra) >= s.size()) {  // cut short at the end
    i = s.size();
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char b = byte(i + static_cast<std::size_t>(k));
    if ((b & 0xC0) != 0x80) {
      i += static_cast<std::size_t>(k);
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3Fu);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

std::string FontAtlas::system_font_path(FontFace face) {
  return face == FontFace::Bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

bool FontAtlas::load(const std::string& regular_path, const std::string& bold_path, std::string& error) {
  const std::string* paths[2] = {&regular_path, &bold_path};
  std::vector<Bitmap> bitmaps;
  std::vector<std::pair<std::size_t, std::size_t>> owners;  // (face, glyph) of each bitmap
  for (std::size_t f = 0; f < 2; ++f) {
    std::string read_error;
    const auto data = files().read_all(*paths[f], kMaxFontBytes, read_error);
    if (!data) {
      error = "cannot read font '" + *paths[f] + "': " + read_error;
      return false;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data->data());
    stbtt_fontinfo info;
    const int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
    if (offset < 0 || !stbtt_InitFont(&info, bytes, offset)) {
      error = "'" + *paths[f] + "' is not a TrueType font";
      return false;
    }
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(kBakeEm));
    const float to_em = scale / static_cast<float>(kBakeEm);
    Face& face = faces_[f];
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    face.ascent = static_cast<float>(asc) * to_em;
    face.descent = static_cast<float>(desc) * to_em;
    face.line_gap = static_cast<float>(gap) * to_em;
    face.glyphs.assign(kLast - kFirst + 1, Glyph{});
    for (char32_t cp = kFirst; cp <= kLast; ++cp) {
      const int code = static_cast<int>(cp);
      if ((cp > 126 && cp < 160) || stbtt_FindGlyphIndex(&info, code) == 0) continue;
      Glyph& g = face.glyphs[cp - kFirst];
      int advance = 0, bearing = 0;
      stbtt_GetCodepointHMetrics(&info, code, &advance, &bearing);
      g.advance = static_cast<float>(advance) * to_em;
      int w = 0, h = 0, xoff = 0, yoff = 0;
      unsigned char* sdf = stbtt_GetCodepointSDF(&info, scale, code, kPadding, 128,
                                                 128.0f / static_cast<float>(kPadding), &w, &h, &xoff, &yoff);
      if (!sdf) continue;  // nothing to draw (a space)
      Bitmap b;
      b.width = w;
      b.height = h;
      b.pixels.assign(sdf, sdf + static_cast<std::ptrdiff_t>(w) * h);
      stbtt_FreeSDF(sdf, nullptr);
      g.offset = {static_cast<float>(xoff) / kBakeEm, -static_cast<float>(yoff + h) / kBakeEm};
      g.size = {static_cast<float>(w) / kBakeEm, static_cast<float>(h) / kBakeEm};
      bitmaps.push_back(std::move(b));
      owners.emplace_back(f, cp - kFirst);
    }
    face.kerning.assign(kAsciiCount * kAsciiCount, 0.0f);
    for (std::size_t a = 0; a < kAsciiCount; ++a)
      for (std::size_t b = 0; b < kAsciiCount; ++b)
        face.kerning[a * kAsciiCount + b] =
            static_cast<float>(stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a + 32), static_cast<int>(b + 32))) *
            to_em;
  }

  // Shelf packing, tallest first so rows waste little.
  std::vector<std::size_t> order(bitmaps.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return bitmaps[a].height > bitmaps[b].height; });
  std::vector<glm::ivec2> at(bitmaps.size());
  int x = 1, y = 1, row = 0;
  for (std::size_t i : order) {
    const Bitmap& b = bitmaps[i];
    if (x + b.width + 1 > kAtlasWidth) {
      x = 1;
      y += row + 1;
      row = 0;
    }
    at[i] = {x, y};
    x += b.width + 1;
    row = std::max(row, b.height);
  }
  width_ = kAtlasWidth;
  height_ = (y + row + 1 + 3) / 4 * 4;
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  for (std::size_t i = 0; i < bitmaps.size(); ++i) {
    const Bitmap& b = bitmaps[i];
    for (int r = 0; r < b.height; ++r)
      std::memcpy(&pixels_[static_cast<std::size_t>((at[i].y + r) * width_ + at[i].x)],
                  &b.pixels[static_cast<std::size_t>(r * b.width)], static_cast<std::size_t>(b.width));
    Glyph& g = faces_[owners[i].first].glyphs[owners[i].second];
    g.uv_min = {static_cast<float>(at[i].x) / static_cast<float>(width_),
                static_cast<float>(at[i].y) / static_cast<float>(height_)};
    g.uv_max = {static_cast<float>(at[i].x + b.width) / static_cast<float>(width_),
                static_cast<float>(at[i].y + b.height) / static_cast<float>(height_)};
  }
  return true;
}

const Glyph& FontAtlas::glyph(FontFace face, char32_t cp) const {
  const Face& f = faces_[index(face)];
  static const Glyph none{};
  if (f.glyphs.empty()) return none;
  if (cp >= kFirst && cp <= kLast) {
    const Glyph& g = f.glyphs[cp - kFirst];
    if (g.advance > 0.0f) return g;
  }
  return f.glyphs['?' - kFirst];
}

float FontAtlas::kerning(FontFace face, char32_t left, char32_t right) const {
  const Face& f = faces_[index(face)];
  if (f.kerning.empty() || left < 32 || left > 126 || right < 32 || right > 126) return 0.0f;
  return f.kerning[(left - 32) * kAsciiCount + (right - 32)];
}

float FontAtlas::measure(FontFace face, std::string_view utf8) const {
  float width = 0.0f;
  char32_t previous = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = next_code_point(utf8, i);
    width += kerning(face, previous, cp) + glyph(face, cp).advance;
    previous = cp;
  }
  return width;
}

}  // namespace pb::render
