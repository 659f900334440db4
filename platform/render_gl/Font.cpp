/*
 * Turns two TrueType fonts into one distance-field atlas with metrics and kerning in em, and
 * answers text layout's questions from those tables. load_cached() drives it: source_key()
 * identifies the fonts, deserialise() tries the cache file against that key, and on a miss load()
 * bakes and serialise() produces the bytes to store. Both routes fill the same faces, pixels and
 * size, which glyph(), kerning() and measure() then read. Until one of them has succeeded the
 * tables may be empty, and lookups then give an empty glyph and zero kerning.
 */
#include "platform/render_gl/Font.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <stb_truetype.h>

#include "platform/core/Digest.h"
#include "platform/core/Log.h"
#include "platform/services/Files.h"
#include "platform/services/Folders.h"

namespace pb::render {
namespace {

constexpr std::size_t kMaxFontBytes = 16u << 20;

// One glyph's distance field, kept aside until every glyph of both faces is baked, since packing
// needs all the heights first.
struct Bitmap {
  std::vector<std::uint8_t> pixels;
  int width = 0;
  int height = 0;
};

// The cache file: a fixed header, then the payload. The header holds the SHA-256 of the fonts'
// source key and of the payload, and the payload's size, so a cut or changed file is told apart.
constexpr char kCacheMagic[8] = {'P', 'B', 'F', 'O', 'N', 'T', 'S', '1'};
// 8 + 32 + 32 + 8 = 80 bytes: magic at 0, key hash at 8, payload hash at 40, payload size at 72.
// serialise() and deserialise() both rely on these offsets.
constexpr std::size_t kHeaderBytes = sizeof kCacheMagic + 32 + 32 + 8;
constexpr std::size_t kMaxCacheBytes = 16u << 20;

// Copies the value's raw bytes in the machine's own byte order, so T must be trivially copyable
// and Reader::get() must be asked for the same type.
template <class T>
void put(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Reads values in order from a payload; `ok` turns false at the first read past its end.
struct Reader {
  std::string_view bytes;
  std::size_t at = 0;
  bool ok = true;
  template <class T>
  T get() {
    T value{};
    // `at` moves only after a check has passed, so it stays within the size and the subtraction
    // cannot wrap. Once a read fails, later ones fail too and give zeros, so a caller can test
    // `ok` once at the end.
    if (!ok || bytes.size() - at < sizeof value) {
      ok = false;
      return value;
    }
    // Copied instead of cast because a value may lie at an unaligned offset.
    std::memcpy(&value, bytes.data() + at, sizeof value);
    at += sizeof value;
    return value;
  }
  void get_bytes(void* to, std::size_t n) {
    if (!ok || bytes.size() - at < n) {
      ok = false;
      return;
    }
    std::memcpy(to, bytes.data() + at, n);
    at += n;
  }
};

}  // namespace

std::string FontAtlas::system_font_path(FontFace face) {
  return face == FontFace::Bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

bool FontAtlas::load(const std::string& regular_path, const std::string& bold_path, std::string& error) {
  const std::string* paths[2] = {&regular_path, &bold_path};
  std::vector<Bitmap> bitmaps;
  // A glyph's atlas coordinates are known only after packing, so each bitmap remembers which table
  // entry to write them to.
  std::vector<std::pair<std::size_t, std::size_t>> owners;  // (face, glyph) of each bitmap
  for (std::size_t f = 0; f < 2; ++f) {
    std::string read_error;
    // The parsed font info points into these bytes, so they have to outlive every stb_truetype
    // call for this face.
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
    // Font units to em. With 2048 units per em, scale is 40 / 2048 and to_em is 1 / 2048, so an
    // advance of 1024 units becomes 0.5 em.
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
      // DEL, the control codes 128 to 159 and characters the font lacks keep a zero advance, which
      // is how glyph() knows to fall back to '?'.
      if ((cp > 126 && cp < 160) || stbtt_FindGlyphIndex(&info, code) == 0) continue;
      Glyph& g = face.glyphs[cp - kFirst];
      int advance = 0, bearing = 0;
      stbtt_GetCodepointHMetrics(&info, code, &advance, &bearing);
      // Set before the bitmap is asked for, so a space, which has none, still moves the pen.
      g.advance = static_cast<float>(advance) * to_em;
      int w = 0, h = 0, xoff = 0, yoff = 0;
      // The edge has value 128 and each pixel of distance changes it by 128 / 6, about 21.3, so
      // the field reaches 0 just as the 6 pixels of padding run out. distance_per_em() depends on
      // the same ratio.
      unsigned char* sdf = stbtt_GetCodepointSDF(&info, scale, code, kPadding, 128,
                                                 128.0f / static_cast<float>(kPadding), &w, &h, &xoff, &yoff);
      if (!sdf) continue;  // nothing to draw (a space)
      Bitmap b;
      b.width = w;
      b.height = h;
      b.pixels.assign(sdf, sdf + static_cast<std::ptrdiff_t>(w) * h);
      stbtt_FreeSDF(sdf, nullptr);
      // stb_truetype measures y downward from the baseline to the bitmap's top, while Glyph wants
      // its bottom with y up. With yoff = -30 and h = 38 the bottom lies 8 pixels below the
      // baseline, giving -8 / 40 = -0.2 em.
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
  // A stable sort keeps glyphs of equal height in baking order, so the same fonts give the same
  // layout.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return bitmaps[a].height > bitmaps[b].height; });
  std::vector<glm::ivec2> at(bitmaps.size());
  // Starting at 1 and stepping one pixel past each glyph leaves an empty border around all of
  // them, so neighbours do not touch.
  int x = 1, y = 1, row = 0;
  for (std::size_t i : order) {
    const Bitmap& b = bitmaps[i];
    // Starts a new shelf when the glyph and its gap do not fit: at x = 1000 a width of 30 gives
    // 1031 > 1024, so it goes to x = 1 below the tallest glyph of the old shelf.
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
  // The used height with its bottom border, rounded up to a multiple of 4: y = 101 and row = 40
  // need 142 rows and get 144.
  height_ = (y + row + 1 + 3) / 4 * 4;
  // Zero is the value farthest outside a glyph, so the gaps read as empty.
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

std::string FontAtlas::default_cache_file() {
  const std::string folder = cache_dir();
  return folder.empty() ? std::string() : path_join(folder, "font-atlas.bin");
}

std::string FontAtlas::source_key(const std::string& regular_path, const std::string& bold_path) {
  std::string key = "bake " + std::to_string(kBakeEm) + " " + std::to_string(kPadding) + " " +
                    std::to_string(kAtlasWidth) + " " + std::to_string(kFirst) + "-" + std::to_string(kLast);
  for (const std::string* path : {&regular_path, &bold_path}) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(*path, ec);
    // An empty key tells load_cached() to leave the cache alone and go straight to load(), which
    // reports the unreadable font.
    if (ec) return {};
    const auto changed = std::filesystem::last_write_time(*path, ec);
    if (ec) return {};
    key += "\n" + *path + " " + std::to_string(static_cast<unsigned long long>(size)) + " " +
           std::to_string(static_cast<long long>(changed.time_since_epoch().count()));
  }
  return key;
}

// Fields go out in exactly the order deserialise() reads them. Swapping two fields of the same
// size would pass its size and hash checks on an old file, so a changed layout needs a new magic.
std::string FontAtlas::serialise(std::string_view source_key) const {
  std::string payload;
  put(payload, static_cast<std::int32_t>(width_));
  put(payload, static_cast<std::int32_t>(height_));
  for (const Face& f : faces_) {
    put(payload, f.ascent);
    put(payload, f.descent);
    put(payload, f.line_gap);
    put(payload, static_cast<std::uint32_t>(f.glyphs.size()));
    for (const Glyph& g : f.glyphs) {
      for (float v : {g.uv_min.x, g.uv_min.y, g.uv_max.x, g.uv_max.y, g.offset.x, g.offset.y, g.size.x, g.size.y,
                      g.advance})
        put(payload, v);
    }
    put(payload, static_cast<std::uint32_t>(f.kerning.size()));
    payload.append(reinterpret_cast<const char*>(f.kerning.data()), f.kerning.size() * sizeof(float));
  }
  payload.append(reinterpret_cast<const char*>(pixels_.data()), pixels_.size());

  std::string out(kCacheMagic, sizeof kCacheMagic);
  const Sha256 key = sha256(source_key);
  const Sha256 sum = sha256(payload);
  out.append(reinterpret_cast<const char*>(key.data()), key.size());
  out.append(reinterpret_cast<const char*>(sum.data()), sum.size());
  put(out, static_cast<std::uint64_t>(payload.size()));
  return out + payload;
}

bool FontAtlas::deserialise(std::string_view bytes, std::string_view source_key) {
  if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kCacheMagic, sizeof kCacheMagic) != 0) return false;
  const Sha256 key = sha256(source_key);
  // The key is compared before the payload is hashed, so a cache made from other fonts is turned
  // down cheaply.
  if (std::memcmp(bytes.data() + sizeof kCacheMagic, key.data(), key.size()) != 0) return false;
  std::uint64_t size = 0;
  std::memcpy(&size, bytes.data() + sizeof kCacheMagic + 64, sizeof size);
  const std::string_view payload = bytes.substr(kHeaderBytes);
  if (payload.size() != size) return false;
  const Sha256 sum = sha256(payload);
  if (std::memcmp(bytes.data() + sizeof kCacheMagic + 32, sum.data(), sum.size()) != 0) return false;

  Reader in{payload};
  const auto width = in.get<std::int32_t>();
  const auto height = in.get<std::int32_t>();
  // Bounds the pixel buffer allocated below to 1024 x 16384 bytes, 16 MiB. A payload too short for
  // these two numbers reads as zero and fails here as well.
  if (width != kAtlasWidth || height <= 0 || height > 16384) return false;
  // Everything is read into locals and moved into the members only after the last check, so a
  // failure leaves the current atlas as it was.
  std::array<Face, 2> faces;
  for (Face& f : faces) {
    f.ascent = in.get<float>();
    f.descent = in.get<float>();
    f.line_gap = in.get<float>();
    // glyph() and kerning() index these tables by character without checking their length, so only
    // the exact counts are accepted.
    if (in.get<std::uint32_t>() != kLast - kFirst + 1) return false;
    f.glyphs.resize(kLast - kFirst + 1);
    for (Glyph& g : f.glyphs) {
      for (float* v : {&g.uv_min.x, &g.uv_min.y, &g.uv_max.x, &g.uv_max.y, &g.offset.x, &g.offset.y, &g.size.x,
                       &g.size.y, &g.advance})
        *v = in.get<float>();
    }
    if (in.get<std::uint32_t>() != kAsciiCount * kAsciiCount) return false;
    f.kerning.resize(kAsciiCount * kAsciiCount);
    in.get_bytes(f.kerning.data(), f.kerning.size() * sizeof(float));
  }
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  in.get_bytes(pixels.data(), pixels.size());
  // The payload must be used up exactly; bytes left over mean a different layout.
  if (!in.ok || in.at != payload.size()) return false;
  faces_ = std::move(faces);
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
  return true;
}

bool FontAtlas::load_cached(const std::string& regular_path, const std::string& bold_path,
                            const std::string& cache_file, std::string& error) {
  // Taken before the bake: if a font is replaced meanwhile, the stored key describes the old file
  // and the next launch bakes again.
  const std::string key = source_key(regular_path, bold_path);
  if (cache_file.empty() || key.empty()) return load(regular_path, bold_path, error);
  FileSystem& fs = files();
  if (fs.exists(cache_file)) {
    std::string read_error;
    if (const auto bytes = fs.read_all(cache_file, kMaxCacheBytes, read_error); bytes && deserialise(*bytes, key))
      return true;
    log::info("Font cache " + cache_file + " is out of date or damaged; baking the glyphs again");
  }
  if (!load(regular_path, bold_path, error)) return false;
  std::error_code ec;
  // The error is not looked at here, because a folder that could not be made shows up as a failed
  // write just below.
  std::filesystem::create_directories(std::filesystem::path(cache_file).parent_path(), ec);
  if (std::string write_error; !fs.write_atomic(cache_file, serialise(key), write_error))
    log::warning("Cannot keep the baked glyphs in " + cache_file + ": " + write_error +
                 "; they are baked again at every launch");
  return true;
}

// The reference points into this atlas's tables, so it should not be kept across a later load() or
// deserialise().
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
  // Rows are left characters, columns right ones: 'A' (65) before 'V' (86) is 33 * 95 + 54 = 3189.
  return f.kerning[(left - 32) * kAsciiCount + (right - 32)];
}

float FontAtlas::measure(FontFace face, std::string_view utf8) const {
  float width = 0.0f;
  // Zero lies outside the kerned range, so the first character gets no kerning.
  char32_t previous = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    // next_code_point() moves `i` on, which is why the loop header has no step.
    const char32_t cp = next_code_point(utf8, i);
    width += kerning(face, previous, cp) + glyph(face, cp).advance;
    previous = cp;
  }
  return width;
}

}  // namespace pb::render
