#pragma once
// How a label's text fits its box, worked out from the font's own metrics (advances, kerning and
// line height read from the font files, no glyph images), so a run with no window lays text out
// exactly as the renderer draws it.
//
// Fitting: the text wraps at spaces to the box's width; where the wrapped lines are still too
// wide (a long word) or too many for the box's height, the size steps down, at most to the
// label's floor, and the text wraps again. Explicit "\n" breaks stay. Rich-text tags (<b>, </b>,
// <color=...>, </color>) take no room; <b> runs are measured in the bold face.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace pb::ui {

/// Labels from this size (reference pixels) up are set in the bold face.
inline constexpr float kBoldFromSize = 22.0f;
/// The smallest a label shrinks to: this share of its size, but not under kMinShrunkSize.
inline constexpr float kShrinkFloor = 0.65f;
inline constexpr float kMinShrunkSize = 12.0f;

/// Decodes one UTF-8 code point at `i` and moves `i` past it; malformed bytes give U+FFFD.
char32_t next_code_point(std::string_view s, std::size_t& i);
/// A colour by name ("red", "green", ...) or "#RRGGBB" / "#RRGGBBAA"; false when unknown.
bool parse_colour(std::string_view text, glm::vec4& out);
/// The length of a rich-text tag starting at `text[i]` ('<'), or 0 when none starts there.
/// `colour` gets a colour tag's colour; `kind` is 'c' for <color=>, 'C' for </color>, 'b', 'B'.
std::size_t rich_tag_at(std::string_view text, std::size_t i, glm::vec4& colour, char& kind);

/// Widths of DejaVu Sans, regular and bold, in em.
class FontMetrics {
 public:
  /// Reads both faces' metrics. False with `error` set when a file cannot be read or is not a font.
  bool load(const std::string& regular_path, const std::string& bold_path, std::string& error);
  bool loaded() const { return loaded_; }
  float advance(bool bold, char32_t cp) const;
  /// Extra advance between two glyphs, printable ASCII pairs only.
  float kerning(bool bold, char32_t left, char32_t right) const;
  float ascent(bool bold) const { return faces_[bold].ascent; }
  float descent(bool bold) const { return faces_[bold].descent; }
  float line_height(bool bold) const { return faces_[bold].ascent - faces_[bold].descent + faces_[bold].line_gap; }

  /// The DejaVu Sans file the system installs (fonts-dejavu-core).
  static std::string system_font_path(bool bold);

 private:
  static constexpr char32_t kFirst = 32;
  static constexpr char32_t kLast = 255;
  static constexpr std::size_t kAsciiCount = 95;
  struct Face {
    std::vector<float> advances;  // kFirst..kLast; 0 where the font has no glyph
    std::vector<float> kerning;   // kAsciiCount x kAsciiCount
    float ascent = 0.93f, descent = -0.24f, line_gap = 0.0f;
  };
  std::array<Face, 2> faces_;
  bool loaded_ = false;
};

/// The interface's metrics, read once from the system's DejaVu Sans. Without the font files every
/// glyph is 0.6 em wide (logged once), so layout still works.
const FontMetrics& font_metrics();

/// A text as laid out in a box.
struct FittedText {
  bool wrapped = false;    // whether it breaks at spaces; `text` is only set then
  std::string text;        // the source with the spaces it breaks at turned into "\n"
  float font_size = 0.0f;  // reference pixels
  int lines = 1;
  float width = 0.0f;      // the widest line (reference pixels)
  float height = 0.0f;     // every line's height together
  bool fits = true;        // inside the box (else the floor was reached)
  /// What is drawn: the wrapped text, or the source itself when it needs no breaks.
  std::string_view shown(std::string_view source) const { return wrapped ? std::string_view(text) : source; }
};

/// Lays `text` (starting in the bold face when `bold`) out in a `box` of reference pixels at
/// `font_size`, shrinking no lower than `min_size`. A text that fits as it stands touches no
/// heap memory.
void fit_text(const FontMetrics& metrics, std::string_view text, float font_size, float min_size, bool bold,
              glm::vec2 box, FittedText& out);
/// The widths of each line of `text` at `font_size` (reference pixels), no wrapping.
void measure_lines(const FontMetrics& metrics, std::string_view text, float font_size, bool bold,
                   std::vector<float>& widths);

}  // namespace pb::ui
