/*
 * Decodes UTF-8, reads colour and bold tags, and works out how wide text is and at what size it
 * fits a box. Measuring, wrapping and fitting all walk the text through for_each_glyph, which
 * leaves out tags, so they agree on what takes up room. Widths are kerning plus advance in em,
 * times the font size, from tables that load fills out of the font files. fit_text tries the text
 * as it stands, then alternates between wrapping and shrinking.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>

#include <stb_truetype.h>

#include "platform/core/Log.h"

namespace pb::ui {
namespace {

// The refusal message in read_font spells this limit out, so the two must change together.
constexpr std::size_t kMaxFontBytes = 16u << 20;
constexpr float kFallbackAdvance = 0.6f;  // em, when the font files are missing
constexpr float kShrinkStep = 0.94f;
constexpr float kSlack = 0.5f;            // reference pixels of rounding a fit may take

// The whole of a font file (the services' file system sits above this layer).
std::optional<std::string> read_font(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open it";
    return std::nullopt;
  }
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() > kMaxFontBytes) {
    error = "larger than 16 MiB";
    return std::nullopt;
  }
  return data;
}

// Calls f(byte index, code point, bold) for each glyph of rich text; tags are skipped.
template <class F>
void for_each_glyph(std::string_view text, bool bold_base, F&& f) {
  // A depth rather than a flag, so nested bold tags close one at a time. A stray closing tag stays
  // at zero, and none can switch off bold_base.
  int bold = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '<') {
      glm::vec4 colour;
      char kind = 0;
      if (const std::size_t n = rich_tag_at(text, i, colour, kind)) {
        if (kind == 'b') ++bold;
        if (kind == 'B') bold = std::max(bold - 1, 0);
        i += n;
        continue;
      }
    }
    // Decoding moves i past the glyph, so its starting byte is saved first; wrap writes to that
    // position.
    const std::size_t at = i;
    const char32_t cp = next_code_point(text, i);
    f(at, cp, bold_base || bold > 0);
  }
}

// Greedy wrap of `out` (a copy of the source) at `size`: the last space before a line grows
// wider than `width` becomes a line break.
void wrap(const FontMetrics& m, std::string& out, float size, bool bold_base, float width) {
  // The walk reads the same string that is edited here. That works because a space is overwritten
  // by one newline, so neither the length nor any byte index changes.
  float line = 0.0f, since_space = 0.0f;
  std::size_t last_space = std::string::npos;
  char32_t previous = 0;
  for_each_glyph(out, bold_base, [&](std::size_t at, char32_t cp, bool bold) {
    if (cp == '\n') {
      line = since_space = 0.0f;
      last_space = std::string::npos;
      previous = 0;
      return;
    }
    const float advance = (m.kerning(bold, previous, cp) + m.advance(bold, cp)) * size;
    previous = cp;
    // Spaces return before the width test, so a trailing space never causes a break by itself.
    if (cp == ' ') {
      last_space = at;
      since_space = 0.0f;
      line += advance;
      return;
    }
    line += advance;
    since_space += advance;
    // With advances of 1 and width 8, "aaa bbb ccc" reaches 9 at the first c; the space at index 7
    // becomes the break and the new line starts at 1. A word with no space before it on its line
    // is left too wide.
    if (line > width && last_space != std::string::npos) {
      out[last_space] = '\n';
      line = since_space;
      last_space = std::string::npos;
    }
  });
}

}  // namespace

// Needs i < s.size(). Every path moves i forward, so loops over damaged text still end; bad
// sequences yield U+FFFD. For bytes C3 A9, the lead gives 3 and the second adds 0x29, making 0xE9.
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
    // A continuation byte or an invalid lead: skip it alone and try again at the next byte.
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
      // Stops at the offending byte, not after it, so C3 followed by "A" gives U+FFFD and then a
      // proper A.
      i += static_cast<std::size_t>(k);
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3Fu);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

// Leaves out untouched when it returns false.
bool parse_colour(std::string_view text, glm::vec4& out) {
  struct Named {
    std::string_view name;
    glm::vec4 colour;
  };
  static constexpr Named kNamed[] = {
      {"red", {1.0f, 0.0f, 0.0f, 1.0f}},      {"green", {0.0f, 1.0f, 0.0f, 1.0f}},
      {"blue", {0.0f, 0.0f, 1.0f, 1.0f}},     {"yellow", {1.0f, 0.92f, 0.016f, 1.0f}},
      {"white", {1.0f, 1.0f, 1.0f, 1.0f}},    {"black", {0.0f, 0.0f, 0.0f, 1.0f}},
      {"orange", {1.0f, 0.65f, 0.0f, 1.0f}},  {"cyan", {0.0f, 1.0f, 1.0f, 1.0f}},
      {"magenta", {1.0f, 0.0f, 1.0f, 1.0f}},  {"grey", {0.5f, 0.5f, 0.5f, 1.0f}},
      {"gray", {0.5f, 0.5f, 0.5f, 1.0f}},
  };
  if (!text.empty() && text.front() == '#') {
    const std::string_view hex = text.substr(1);
    if (hex.size() != 6 && hex.size() != 8) return false;
    // Alpha starts at 1 for the six-digit form: "#FF8000" becomes 1, 0.502, 0 and opaque.
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t k = 0; k < hex.size() / 2; ++k) {
      int value = 0;
      for (std::size_t d = 0; d < 2; ++d) {
        const char ch = hex[2 * k + d];
        int digit = -1;
        if (ch >= '0' && ch <= '9') digit = ch - '0';
        else if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
        if (digit < 0) return false;
        value = value * 16 + digit;
      }
      channels[k] = static_cast<float>(value) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
  }
  // Only the input is lowered before comparing, so names in the table must be lower case.
  for (const Named& n : kNamed) {
    if (n.name.size() != text.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < text.size() && same; ++k)
      same = static_cast<char>(std::tolower(static_cast<unsigned char>(text[k]))) == n.name[k];
    if (same) {
      out = n.colour;
      return true;
    }
  }
  return false;
}

// Returns the tag's length in bytes, 11 for "<color=red>", or 0 when the '<' is ordinary text.
// Unknown tags and unreadable colours also give 0 and are therefore drawn as written. colour
// changes only for kind 'c'.
std::size_t rich_tag_at(std::string_view text, std::size_t i, glm::vec4& colour, char& kind) {
  if (i >= text.size() || text[i] != '<') return 0;
  const std::size_t close = text.find('>', i);
  if (close == std::string_view::npos) return 0;
  const std::string_view tag = text.substr(i + 1, close - i - 1);
  if (tag.starts_with("color=") && parse_colour(tag.substr(6), colour)) kind = 'c';
  else if (tag == "/color") kind = 'C';
  else if (tag == "b") kind = 'b';
  else if (tag == "/b") kind = 'B';
  else return 0;
  return close - i + 1;
}

std::string FontMetrics::system_font_path(bool bold) {
  return bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
              : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

bool FontMetrics::load(const std::string& regular_path, const std::string& bold_path, std::string& error) {
  // The order matters: faces_ is indexed by the bold flag, so regular must be 0 and bold 1.
  const std::string* paths[2] = {&regular_path, &bold_path};
  for (std::size_t f = 0; f < 2; ++f) {
    std::string read_error;
    const auto data = read_font(*paths[f], read_error);
    if (!data) {
      error = "cannot read font '" + *paths[f] + "': " + read_error;
      return false;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data->data());
    // info points into data, which lives for this pass only, so everything needed later is copied
    // into the face.
    stbtt_fontinfo info;
    const int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
    if (offset < 0 || !stbtt_InitFont(&info, bytes, offset)) {
      error = "'" + *paths[f] + "' is not a TrueType font";
      return false;
    }
    // Scales font units to em: at 2048 units per em, an advance of 1024 is stored as 0.5 and
    // measures 10 at size 20.
    const float to_em = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
    Face& face = faces_[f];
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    face.ascent = static_cast<float>(asc) * to_em;
    face.descent = static_cast<float>(desc) * to_em;
    face.line_gap = static_cast<float>(gap) * to_em;
    face.advances.assign(kLast - kFirst + 1, 0.0f);
    for (char32_t cp = kFirst; cp <= kLast; ++cp) {
      const int code = static_cast<int>(cp);
      // Skipped characters keep a zero advance, which advance() takes as the sign to use '?'
      // instead.
      if ((cp > 126 && cp < 160) || stbtt_FindGlyphIndex(&info, code) == 0) continue;
      int advance = 0, bearing = 0;
      stbtt_GetCodepointHMetrics(&info, code, &advance, &bearing);
      face.advances[cp - kFirst] = static_cast<float>(advance) * to_em;
    }
    face.kerning.assign(kAsciiCount * kAsciiCount, 0.0f);
    for (std::size_t a = 0; a < kAsciiCount; ++a)
      for (std::size_t b = 0; b < kAsciiCount; ++b)
        face.kerning[a * kAsciiCount + b] =
            static_cast<float>(stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a + 32), static_cast<int>(b + 32))) *
            to_em;
  }
  loaded_ = true;
  return true;
}

float FontMetrics::advance(bool bold, char32_t cp) const {
  const Face& f = faces_[bold];
  // With no table for this face, ten glyphs at size 20 measure 120 whatever they are.
  if (f.advances.empty()) return kFallbackAdvance;
  if (cp >= kFirst && cp <= kLast && f.advances[cp - kFirst] > 0.0f) return f.advances[cp - kFirst];
  return f.advances['?' - kFirst];  // drawn as '?'
}

float FontMetrics::kerning(bool bold, char32_t left, char32_t right) const {
  const Face& f = faces_[bold];
  // Callers pass 0 as the left character at the start of a line, which falls out of range here and
  // so adds no kerning.
  if (f.kerning.empty() || left < 32 || left > 126 || right < 32 || right > 126) return 0.0f;
  return f.kerning[(left - 32) * kAsciiCount + (right - 32)];
}

// Loaded once, on first use. A failed load is kept as well, so the warning is logged once and the
// files are not tried again.
const FontMetrics& font_metrics() {
  static const FontMetrics metrics = [] {
    FontMetrics m;
    std::string error;
    if (!m.load(FontMetrics::system_font_path(false), FontMetrics::system_font_path(true), error))
      log::warning("Text layout uses fixed widths: " + error);
    return m;
  }();
  return metrics;
}

void measure_lines(const FontMetrics& m, std::string_view text, float font_size, bool bold_base,
                   std::vector<float>& widths) {
  // There is at least one entry, even for empty text, and a final newline adds an entry of width
  // 0.
  widths.assign(1, 0.0f);
  char32_t previous = 0;
  for_each_glyph(text, bold_base, [&](std::size_t, char32_t cp, bool bold) {
    if (cp == '\n') {
      widths.push_back(0.0f);
      previous = 0;
      return;
    }
    widths.back() += (m.kerning(bold, previous, cp) + m.advance(bold, cp)) * font_size;
    previous = cp;
  });
}

void fit_text(const FontMetrics& m, std::string_view text, float font_size, float min_size, bool bold,
              glm::vec2 box, FittedText& out) {
  // A minimum above font_size must not enlarge the text, so the smaller of the two is the limit.
  const float floor = std::min(font_size, min_size);
  const float line_height = m.line_height(bold);
  // The widest line and the number of lines of `t` at `size`.
  const auto measure = [&](std::string_view t, float size) {
    float widest = 0.0f, line = 0.0f;
    int lines = 1;
    char32_t previous = 0;
    for_each_glyph(t, bold, [&](std::size_t, char32_t cp, bool b) {
      if (cp == '\n') {
        widest = std::max(widest, line);
        line = 0.0f;
        ++lines;
        previous = 0;
        return;
      }
      line += (m.kerning(b, previous, cp) + m.advance(b, cp)) * size;
      previous = cp;
    });
    out.width = std::max(widest, line);
    out.lines = lines;
    out.height = static_cast<float>(lines) * line_height * size;
    out.font_size = size;
    out.fits = out.width <= box.x + kSlack && out.height <= box.y + kSlack;
  };
  // While this stays false, out.text is not written and may hold an earlier result; the caller's
  // own text is the one that fits.
  out.wrapped = false;
  measure(text, font_size);
  if (out.fits) return;
  for (float size = font_size;;) {
    // Starts again from the source at each size, because breaks made for a larger size would fall
    // too early.
    out.text.assign(text);
    if (box.x > 0.0f) wrap(m, out.text, size, bold, box.x);
    out.wrapped = true;
    measure(out.text, size);
    // At the limit the result is handed back even if it overflows, with fits false.
    if (out.fits || size <= floor) return;
    // From 20 with a minimum of 18, the sizes tried are 20, 18.8 and 18: the max makes the limit
    // itself the last try, where 17.67 would overshoot.
    size = std::max(floor, size * kShrinkStep);
  }
}

}  // namespace pb::ui
