/*
 * Turns the widget tree into one triangle list. build_ui walks the canvases and hands a visited
 * widget to draw_image and then draw_text, which append quads in screen pixels with y running up.
 * The order of appending is the drawing order, so whatever must lie on top has to be pushed later.
 * A quad carries in uv, shape and mode what the interface shader needs to cut out its box, ring,
 * fill or glyph. Rotation comes last, by moving the vertices a widget has just added.
 */
#include "platform/render_gl/UiBatch.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <glm/trigonometric.hpp>

#include "platform/core/Object.h"
#include "platform/ui/UiLayout.h"

namespace pb::render {
using ui::WidgetVisit;
using ui::walk_ui;
using ui::canvas_scaling;
using ui::find_canvases;
namespace {

constexpr float kAntialias = 1.0f;        // pixels of soft edge added around boxes
constexpr float kCornerRadius = 12.0f;    // reference pixels, at most a quarter of the short side
constexpr Colour kOutline{0.0f, 0.0f, 0.0f, 0.55f};
constexpr float kPressedShrink = 0.03f;
// Counts the base colour in slot 0, so seven colour tags can nest. A deeper opening tag is still
// removed from the text but changes no colour.
constexpr int kMaxColourDepth = 8;

struct Styled {
  char32_t cp;  // '\n' breaks the line
  Colour colour;
  FontFace face;
};

// Emits the triangles a-b-c and a-c-d, counter-clockwise when p0 is the lower left corner. Shape
// and mode are the same at the four corners, so interpolation leaves them constant across the
// quad.
void push_quad(UiBatch& out, glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1, Colour colour,
               glm::vec4 shape, UiMode mode) {
  const float m = static_cast<float>(mode);
  const UiVertex a{{p0.x, p0.y}, {uv0.x, uv0.y}, colour, shape, m};
  const UiVertex b{{p1.x, p0.y}, {uv1.x, uv0.y}, colour, shape, m};
  const UiVertex c{{p1.x, p1.y}, {uv1.x, uv1.y}, colour, shape, m};
  const UiVertex d{{p0.x, p1.y}, {uv0.x, uv1.y}, colour, shape, m};
  out.vertices.insert(out.vertices.end(), {a, b, c, a, c, d});
}

// A filled (or ringed) rounded box over `r`, with a pixel of soft edge outside it.
void push_box(UiBatch& out, const Rect& r, Colour colour, float radius, UiMode mode = UiMode::Box,
              float extra = 0.0f) {
  const glm::vec2 size = r.size();
  // An empty or fully transparent box adds no vertices, which lets callers pass such boxes without
  // a test of their own.
  if (size.x <= 0.0f || size.y <= 0.0f || colour.a <= 0.0f) return;
  const glm::vec2 half = size * 0.5f;
  // Callers may pass an oversized radius to get a disc or a pill: a 40 x 40 box with radius 40 is
  // cut to 20, a full circle.
  radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
  const glm::vec2 grow{kAntialias};
  // Position and uv grow by the same pixel, so one uv unit stays one screen pixel. A 100 x 40 box
  // gets uv from (-51, -21) to (51, 21), while shape keeps the true half size (50, 20) and the
  // extra rim is left for the soft edge.
  push_quad(out, r.min - grow, r.max + grow, -half - grow, half + grow, colour, {half.x, half.y, radius, extra},
            mode);
}

Rect centred(glm::vec2 c, glm::vec2 size) { return {c - size * 0.5f, c + size * 0.5f}; }

Colour with_alpha(Colour c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

// The order decides between states that hold together: not clickable beats pressed, and pressed
// beats hovered.
Colour tint_of(const Button& b) {
  if (!b.can_click()) return b.disabled_colour;
  if (b.pressed) return b.pressed_colour;
  if (b.hovered) return b.hover_colour;
  return b.normal_colour;
}

void draw_image(UiBatch& out, const Image& image, const WidgetVisit& w, glm::vec2 screen) {
  Rect r = w.rect;
  Colour colour = with_alpha(image.colour, w.alpha);
  const Button* button = w.object->get<Button>();
  if (button) {
    colour *= tint_of(*button);
    if (button->pressed && button->can_click()) {
      // Half of the shrink goes to each side: a button 200 pixels wide loses 3 left and 3 right.
      // This comes before size and short_side are taken, so shapes and rings follow the sunken
      // rectangle.
      const glm::vec2 shrink = r.size() * (kPressedShrink * 0.5f);
      r = {r.min + shrink, r.max - shrink};
    }
  }
  const glm::vec2 size = r.size();
  const glm::vec2 c = r.center();
  const float s = w.scale;
  const float short_side = std::min(size.x, size.y);

  if (image.shape == "crosshair") {
    const float len = 0.32f * short_side;
    const float thick = std::max(2.0f, 0.09f * short_side);
    const float gap = 0.18f * short_side;
    // Pairs of centre offset and size. With a short side of 100, a tick is 32 long and starts 18
    // from the centre, so it ends at 50, right on the edge of the square.
    const glm::vec2 ticks[4][2] = {{{0.0f, gap + len * 0.5f}, {thick, len}},
                                   {{0.0f, -gap - len * 0.5f}, {thick, len}},
                                   {{gap + len * 0.5f, 0.0f}, {len, thick}},
                                   {{-gap - len * 0.5f, 0.0f}, {len, thick}}};
    const Colour dark = with_alpha(kOutline, colour.a);
    const glm::vec2 edge{2.0f * std::max(1.0f, s)};
    // The dark boxes go in before the bright ones. Outlining tick by tick would let a later
    // outline cover a bright part already drawn. The edge adds at least one pixel on either side.
    for (const auto& t : ticks) push_box(out, centred(c + t[0], t[1] + edge), dark, thick);
    push_box(out, centred(c, glm::vec2(thick) + edge), dark, thick);
    for (const auto& t : ticks) push_box(out, centred(c + t[0], t[1]), colour, thick * 0.3f);
    push_box(out, centred(c, glm::vec2(thick)), colour, thick * 0.5f);
    return;
  }
  if (image.shape == "pause") {
    push_box(out, centred(c, glm::vec2(short_side)), with_alpha({0.0f, 0.0f, 0.0f, 0.4f}, colour.a), short_side);
    const glm::vec2 bar{0.15f * short_side, 0.44f * short_side};
    const float apart = 0.13f * short_side;
    push_box(out, centred(c - glm::vec2(apart, 0.0f), bar), colour, bar.x * 0.3f);
    push_box(out, centred(c + glm::vec2(apart, 0.0f), bar), colour, bar.x * 0.3f);
  } else if (image.shape == "circle") {
    push_box(out, centred(c, glm::vec2(short_side)), colour, short_side);
  } else {
    // Covers for the whole screen keep square corners; everything else is softly rounded.
    const bool cover = size.x >= 0.98f * screen.x && size.y >= 0.98f * screen.y;
    // At scale 1 a 200 x 40 box gets min(12, 10) = 10. The 98% test above lets a cover miss the
    // screen size slightly and still keep its corners filled.
    const float radius = cover ? 0.0f : std::min(kCornerRadius * s, 0.25f * short_side);
    const float fill = image.fill_amount();
    switch (image.fill_method) {
      case FillMethod::None: push_box(out, r, colour, radius); break;
      case FillMethod::Horizontal:
        // The radius comes from the full box, and push_box cuts it down for a thin share: a 200 x
        // 20 bar filled to 0.02 is 4 wide, so its radius of 5 becomes 2.
        if (fill > 0.0f) push_box(out, {r.min, {r.min.x + size.x * fill, r.max.y}}, colour, radius);
        break;
      case FillMethod::Vertical:
        if (fill > 0.0f) push_box(out, {r.min, {r.max.x, r.min.y + size.y * fill}}, colour, radius);
        break;
      case FillMethod::Radial: {
        if (fill <= 0.0f) break;
        const glm::vec2 half = size * 0.5f;
        const glm::vec2 grow{kAntialias};
        // The quad spans the whole box whatever the share. The shader does the cutting, with the
        // share in the slot where a Box has its radius.
        push_quad(out, r.min - grow, r.max + grow, -half - grow, half + grow, colour, {half.x, half.y, fill, 0.0f},
                  UiMode::Radial);
        break;
      }
    }
  }
  // The keyboard or gamepad focus: a thicker golden ring, so it reads apart from the hover rim.
  if (button && button->focused && button->can_click()) {
    const float ring = 4.0f * s;
    const Rect around{r.min - glm::vec2(ring + 2.0f * s), r.max + glm::vec2(ring + 2.0f * s)};
    // A named shape passes its short side as radius, for push_box to clamp: round a 60 pixel disc
    // at scale 1 the ring box is 72 wide, and 60 becomes 36, so the ring is round too.
    const float radius = image.shape.empty() ? std::min(kCornerRadius * s, 0.25f * short_side) + ring : short_side;
    push_box(out, around, with_alpha({1.0f, 0.84f, 0.2f, 1.0f}, colour.a), radius, UiMode::Ring, ring);
  }
  // Drawn after the focus ring, so a button both focused and hovered shows the two. Pressing drops
  // this rim but keeps the focus ring.
  if (button && button->hovered && !button->pressed && button->can_click()) {
    const float ring = 2.5f * s;
    const Rect around{r.min - glm::vec2(ring), r.max + glm::vec2(ring)};
    const float radius = image.shape.empty() ? std::min(kCornerRadius * s, 0.25f * short_side) + ring : short_side;
    push_box(out, around, with_alpha({1.0f, 1.0f, 1.0f, 0.85f}, colour.a), radius, UiMode::Ring, ring);
  }
}

// Turns rich text into styled code points. Unknown or broken tags stay as text.
void style_text(std::string_view text, Colour base, FontFace base_face, std::vector<Styled>& out) {
  out.clear();
  Colour colours[kMaxColourDepth];
  int depth = 0;
  int bold = 0;
  colours[0] = base;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '<') {
      Colour c;
      char kind = 0;
      if (const std::size_t n = ui::rich_tag_at(text, i, c, kind)) {
        // The tag's alpha is multiplied by the base alpha, so coloured runs fade with their
        // widget: 0.5 in the tag under a base of 0.5 gives 0.25.
        if (kind == 'c' && depth + 1 < kMaxColourDepth) colours[++depth] = {c.r, c.g, c.b, c.a * base.a};
        // Closing tags without an opening one stop at the base colour. Bold is a counter for the
        // same reason, and nested bold ends only with its last closing tag.
        if (kind == 'C') depth = std::max(depth - 1, 0);
        if (kind == 'b') ++bold;
        if (kind == 'B') bold = std::max(bold - 1, 0);
        i += n;
        continue;
      }
    }
    // Also reached by a '<' that starts no known tag. This call has to move i forward, as nothing
    // else does on this path.
    const char32_t cp = next_code_point(text, i);
    out.push_back({cp, colours[depth], bold ? FontFace::Bold : base_face});
  }
}

// Widths are in em units. There is one more entry than there are line breaks, so empty text gives
// a single 0 and draw_text can index by line number. Kerning starts afresh after a break.
void line_widths(const FontAtlas& font, const std::vector<Styled>& glyphs, std::vector<float>& widths) {
  widths.assign(1, 0.0f);
  char32_t previous = 0;
  for (const Styled& g : glyphs) {
    if (g.cp == '\n') {
      widths.push_back(0.0f);
      previous = 0;
      continue;
    }
    widths.back() += font.kerning(g.face, previous, g.cp) + font.glyph(g.face, g.cp).advance;
    previous = g.cp;
  }
}

void draw_text(UiBatch& out, const Text& text, const WidgetVisit& w, const FontAtlas& font) {
  if (text.text.empty() || w.scale <= 0.0f) return;
  // Fitting works in reference pixels, hence the division, which the scale test above keeps from
  // dividing by zero.
  const ui::FittedText& fit = text.fitted(w.rect.size() / w.scale);
  const float px = fit.font_size * w.scale;
  if (px < 1.0f) return;
  // Chosen from the size asked for, not the fitted one, so text shrunk to its box keeps its
  // weight.
  const FontFace face = text.font_size >= kBoldFromSize ? FontFace::Bold : FontFace::Regular;
  thread_local std::vector<Styled> glyphs;
  thread_local std::vector<float> widths;
  style_text(fit.shown(text.text), with_alpha(text.colour, w.alpha), face, glyphs);
  line_widths(font, glyphs, widths);

  const float line = font.line_height(face) * px;
  const float middle = (font.ascent(face) + font.descent(face)) * 0.5f * px;
  // The block of lines is centred on the box. Three lines of 24 pixels round y = 300 give a top of
  // 336; the first line's centre is then 324, and its baseline lies `middle` below that.
  const float top = w.rect.center().y + line * static_cast<float>(widths.size()) * 0.5f;
  // Edge softness of about a pixel and an outline of about 7% of the size (at most 4 reference
  // pixels, so big numbers stay crisp), in atlas values.
  const float per_pixel = FontAtlas::distance_per_em() / px;
  const float soft = std::clamp(0.6f * per_pixel, 0.004f, 0.25f);
  // At scale 1, text of 100 pixels gets 4 instead of 7, and text of 10 pixels gets 1.2 instead of
  // 0.7.
  const float outline_px = std::max(1.2f, std::min(0.07f * px, 4.0f * w.scale));
  const float outline = std::min(per_pixel * outline_px, 0.36f);

  std::size_t line_index = 0;
  auto line_start = [&](std::size_t k) {
    const float width = widths[k] * px;
    switch (text.align) {
      case TextAlign::Left: return w.rect.min.x;
      case TextAlign::Right: return w.rect.max.x - width;
      case TextAlign::Center: break;
    }
    return w.rect.center().x - width * 0.5f;
  };
  float pen = line_start(0);
  float baseline = top - line * 0.5f - middle;
  char32_t previous = 0;
  for (const Styled& s : glyphs) {
    if (s.cp == '\n') {
      ++line_index;
      pen = line_start(line_index);
      baseline -= line;
      previous = 0;
      continue;
    }
    // Kerning and advance must add up exactly as in line_widths, or centred and right-aligned
    // lines drift from their measured place.
    pen += font.kerning(s.face, previous, s.cp) * px;
    previous = s.cp;
    const Glyph& g = font.glyph(s.face, s.cp);
    // Blank glyphs such as spaces add no quad but still move the pen below.
    if (g.size.x > 0.0f && s.colour.a > 0.0f) {
      const glm::vec2 p0{pen + g.offset.x * px, baseline + g.offset.y * px};
      const glm::vec2 p1 = p0 + g.size * px;
      // Screen y runs up, atlas rows run down: the quad's bottom reads the glyph's bottom row.
      push_quad(out, p0, p1, {g.uv_min.x, g.uv_max.y}, {g.uv_max.x, g.uv_min.y}, s.colour,
                {soft, outline, 0.0f, 0.0f}, UiMode::Text);
    }
    pen += g.advance * px;
  }
}

}  // namespace

// Uses the same styling and width steps as draw_text, so tags take no width and bold runs count
// with bold advances. It does no wrapping: only line breaks in the text start a new line.
TextMetrics measure_text(const FontAtlas& font, FontFace face, std::string_view rich_text) {
  std::vector<Styled> glyphs;
  style_text(rich_text, Colour{1.0f}, face, glyphs);
  TextMetrics m;
  line_widths(font, glyphs, m.line_widths);
  return m;
}

void add_cover(UiBatch& out, glm::vec2 screen, Colour colour) {
  // The soft edge falls outside the screen, so the cover is solid up to the border.
  push_box(out, {{0.0f, 0.0f}, screen}, colour, 0.0f);
}

// Turns the vertices from `first` on by `degrees` about `centre`.
void turn_vertices(UiBatch& out, std::size_t first, glm::vec2 centre, float degrees) {
  // Only positions turn. The uv values stay in the box's own axes, so the shader still sees an
  // upright box. Positive angles turn counter-clockwise: at 90 degrees an offset of (10, 0)
  // becomes (0, 10), which is up.
  const float a = glm::radians(degrees);
  const float c = std::cos(a), s = std::sin(a);
  for (std::size_t i = first; i < out.vertices.size(); ++i) {
    const glm::vec2 d = out.vertices[i].position - centre;
    out.vertices[i].position = centre + glm::vec2(c * d.x - s * d.y, s * d.x + c * d.y);
  }
}

void build_ui(const std::vector<const Object*>& canvases, glm::vec2 screen, const FontAtlas& font, UiBatch& out) {
  // Turned widgets met so far (spinners; few), with their centres: a turned widget turns about
  // its centre and carries its children round with it.
  struct Turn {
    const Object* object;
    glm::vec2 centre;
    float degrees;
  };
  // Kept between frames, so a warm frame allocates nothing here.
  thread_local std::vector<Turn> turns;
  turns.clear();
  walk_ui(canvases, screen, [&](const WidgetVisit& w) {
    // Recorded before the alpha test and before anything is drawn. Children find their parent's
    // turn here only if the walk reaches the parent first.
    if (const UiRect* r = w.object->get<UiRect>(); r && r->rotation_degrees != 0.0f)
      turns.push_back({w.object, w.rect.center(), r->rotation_degrees});
    if (w.alpha <= 0.0f) return;
    // An index, not a pointer, because appending may move the vector's storage.
    const std::size_t first = out.vertices.size();
    if (const Image* image = w.object->get<Image>(); image && image->enabled) draw_image(out, *image, w, screen);
    if (const Text* text = w.object->get<Text>(); text && text->enabled && font.loaded())
      draw_text(out, *text, w, font);
    if (turns.empty() || out.vertices.size() == first) return;
    // Goes from the widget outwards, inner turn first. The centres come from the unturned layout,
    // so applying an outer turn first would leave the inner centre in the wrong place. The climb
    // stops at the canvas, whose own rotation is not applied.
    for (const Object* p = w.object; p && !p->get<Canvas>(); p = p->parent())
      for (const Turn& t : turns)
        if (t.object == p) turn_vertices(out, first, t.centre, t.degrees);
  });
}

}  // namespace pb::render
