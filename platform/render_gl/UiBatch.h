#pragma once
// The interface as one list of triangles, built on the CPU each frame from the widget tree: every
// Image, Text and Button the player would see, in drawing order (see UiLayout.h), ready for a
// single draw call with the font atlas bound.
//
// How widgets look:
//   Image "" (plain)  a rectangle; small ones get softly rounded corners. Fill methods draw only
//                     their share: Horizontal from the left, Vertical from the bottom, Radial
//                     clockwise from the top.
//   Image "circle"    a disc in the rectangle.
//   Image "crosshair" four ticks round a gap and a centre dot, outlined in dark for bright walls.
//   Image "pause"     two bars on a dark round backing.
//   Button            its Image tinted by the state colour (normal, hover, pressed, disabled),
//                     multiplied into the image's own colour; hovered buttons also get a light
//                     rim, pressed ones sink a little.
//   Text              DejaVu Sans, bold from kBoldFromSize reference pixels up, with a thin dark
//                     outline; wrapped and shrunk to its box (ui::fit_text); "\n" breaks lines; <color=name|#RRGGBB[AA]>...</color> and
//                     <b>...</b> tags colour and embolden runs.
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render_gl/Font.h"
#include "platform/ui/Widgets.h"

namespace pb::render {

/// How the interface shader fills a triangle (UiVertex::mode).
enum class UiMode : std::uint8_t {
  Box = 0,     // rounded box; uv: pixels from its centre; shape: half width, half height, radius
  Text = 1,    // distance-atlas glyph; uv: atlas; shape: edge softness, outline width
  Ring = 2,    // rounded box outline; shape as Box, plus thickness in w
  Radial = 3,  // box cut to a clockwise share from the top; shape: half width, half height, share
};

struct UiVertex {
  glm::vec2 position;  // screen pixels, origin bottom left
  glm::vec2 uv;
  glm::vec4 colour;    // straight alpha
  glm::vec4 shape;
  float mode;
};

struct UiBatch {
  std::vector<UiVertex> vertices;  // triangles, three vertices each
  void clear() { vertices.clear(); }
};

using ui::kBoldFromSize;

/// Appends the triangles of every shown widget under `canvases` for a screen of `screen` pixels.
/// Texts are skipped while `font` has nothing loaded.
void build_ui(const std::vector<const Object*>& canvases, glm::vec2 screen, const FontAtlas& font,
              UiBatch& out);

/// Appends a full-screen rectangle of `colour` (straight alpha) on top of everything so far.
void add_cover(UiBatch& out, glm::vec2 screen, Colour colour);

/// One run of text (em units) as laid out: the width of each line, for tests and alignment.
struct TextMetrics {
  std::vector<float> line_widths;
};
TextMetrics measure_text(const FontAtlas& font, FontFace face, std::string_view rich_text);

/// A colour by name ("red", "green", ...) or "#RRGGBB" / "#RRGGBBAA"; false when unknown.
using ui::parse_colour;

}  // namespace pb::render
