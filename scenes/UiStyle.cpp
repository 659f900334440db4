/*
 * Holds the shared look of the menu screens, built up in layers. Widget places a rectangle, Label
 * and Box add text or an image to it, and the buttons, cards, badges and bars are put together
 * from those. Most helpers return the part a caller will change later, such as the value text of a
 * bar. ScreenCanvas comes first on a screen, as the rest need a parent to hang from.
 */
#include "scenes/UiStyle.h"

#include <algorithm>

#include "platform/core/Behaviour.h"
#include "platform/core/World.h"
#include "screens/ScreenSupport.h"

namespace scenes::ui {
namespace {

Colour with_alpha(Colour c, float a) { return {c.r, c.g, c.b, a}; }

// A small deterministic generator for the background splats (no game randomness used).
unsigned next(unsigned& state) {
  // Unsigned overflow wraps, which the generator depends on. The lowest bits of such a sequence
  // repeat quickly, so they are shifted away before use.
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}
// Gives 0 to 0.9999 in steps of 0.0001, never 1.
float unit(unsigned& state) { return static_cast<float>(next(state) % 10000u) / 10000.0f; }

// Keeps its label on the save record's coins, every frame.
class SavedCoins : public pb::Behaviour {
 public:
  pb::Handle<pb::Text> label;  // on this object
  void update() override { screens::follow_saved_coins(label); }
};

}  // namespace

// Both anchors are the same point, so `size` is the real size in canvas units and `offset` runs
// from that point to the widget's pivot. A widget that should stretch has to change its rectangle
// afterwards.
pb::Object* Widget(pb::World& w, const std::string& name, pb::Transform* parent, const Place& p) {
  pb::Object* o = pb::ui::make_widget(w, name, parent);
  auto* r = o->get<pb::UiRect>();
  r->anchor_min = r->anchor_max = p.anchor;
  r->pivot = p.pivot;
  r->anchored_position = p.offset;
  r->size_delta = p.size;
  return o;
}

pb::Text* Label(pb::World& w, const std::string& name, pb::Transform* parent, const Place& p, float font_size,
                std::string text, Colour colour, pb::TextAlign align) {
  auto* t = Widget(w, name, parent, p)->add<pb::Text>();
  t->font_size = font_size;
  t->text = std::move(text);
  t->colour = colour;
  t->align = align;
  return t;
}

pb::Image* Box(pb::World& w, const std::string& name, pb::Transform* parent, const Place& p, Colour colour,
               std::string shape) {
  auto* i = Widget(w, name, parent, p)->add<pb::Image>();
  i->colour = colour;
  i->shape = std::move(shape);
  return i;
}

pb::Object* ScreenCanvas(pb::World& w, const std::string& name, unsigned seed) {
  pb::Object* canvas = w.create_object(name);
  canvas->add<pb::Canvas>();
  canvas->add<pb::UiRect>();
  pb::Image* back = Box(w, "Background", &canvas->transform(), {}, kInk);
  back->object().get<pb::UiRect>()->stretch_to_parent();
  // Paint splats: a few big soft blots and their droplets, kept to the edges so the middle of
  // the screen stays calm for the content.
  const Colour paints[] = {kOrange, kTeal, kMagenta, kLime, kGold};
  // The multiplication spreads neighbouring seeds far apart. Every draw moves the state on, so
  // adding or removing one changes all the splats after it.
  unsigned state = seed * 2654435761u + 17u;
  for (int i = 0; i < 9; ++i) {
    // Even blots go left and odd ones right: x falls between 0.01 and 0.11, or between 0.89 and
    // 0.99, of the width.
    const float side = i % 2 ? 1.0f : 0.0f;
    const glm::vec2 anchor{side * 0.88f + 0.06f + (unit(state) - 0.5f) * 0.1f, unit(state)};
    const float size = 90.0f + unit(state) * 150.0f;
    const Colour c = with_alpha(paints[next(state) % 5], 0.16f + unit(state) * 0.10f);
    Box(w, "Splat", &back->transform(), {anchor, {0.5f, 0.5f}, {0.0f, 0.0f}, {size, size}}, c, "circle");
    for (int d = 0; d < 3; ++d) {
      const float drop = 12.0f + unit(state) * 26.0f;
      // Up to three quarters of the blot's size each way. For a blot of 200 that is 150, beyond
      // its radius of 100, so some drops land clear of it.
      const glm::vec2 off{(unit(state) - 0.5f) * size * 1.5f, (unit(state) - 0.5f) * size * 1.5f};
      Box(w, "Drop", &back->transform(), {anchor, {0.5f, 0.5f}, off, {drop, drop}}, c, "circle");
    }
  }
  return canvas;
}

void Title(pb::World& w, pb::Transform* canvas, const std::string& title, const std::string& subtitle) {
  // Hung from the top edge: the title spans 28 to 98 below it, the stripe starts at 118 and the
  // subtitle at 132.
  Label(w, "Title", canvas, {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -28.0f}, {1000.0f, 70.0f}}, 60.0f, "<b>" + title + "</b>");
  // A strip of paint under the title.
  Box(w, "Stripe", canvas, {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -118.0f}, {520.0f, 6.0f}}, kOrange);
  if (!subtitle.empty())
    Label(w, "Subtitle", canvas, {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -132.0f}, {1000.0f, 30.0f}}, 22.0f, subtitle,
          kMuted);
}

pb::Button* ActionButton(pb::World& w, const std::string& name, pb::Transform* parent, const Place& p,
                         const std::string& caption, ButtonStyle style, float font_size) {
  const Colour fill = style == ButtonStyle::Primary ? kOrange : style == ButtonStyle::Secondary ? kTeal : kSlate;
  pb::Image* back = Box(w, name, parent, p, fill);
  auto* b = back->object().add<pb::Button>();
  // Tints multiply the image's colour: white keeps it, the others lighten and darken it.
  b->normal_colour = pb::colours::white;
  // Above 1 on purpose, since a multiplying tint can brighten only that way.
  b->hover_colour = {1.12f, 1.12f, 1.12f, 1.0f};
  b->pressed_colour = {0.75f, 0.75f, 0.75f, 1.0f};
  b->disabled_colour = {0.55f, 0.55f, 0.55f, 0.6f};
  // The caption is a child of the button, where callers look for its Text to change it. Stretching
  // then replaces the size given here.
  pb::Text* t = Label(w, "Caption", &back->transform(), At({0.0f, 0.0f}, p.size), font_size, "<b>" + caption + "</b>");
  t->object().get<pb::UiRect>()->stretch_to_parent();
  return b;
}

pb::Object* Card(pb::World& w, const std::string& name, pb::Transform* parent, const Place& p, Colour fill) {
  pb::Image* rim = Box(w, name, parent, p, kPanelEdge);
  // The fill follows the rim's size, also when the card is resized after it was made.
  pb::Image* inside = Box(w, "Fill", &rim->transform(), {}, fill);
  inside->object().get<pb::UiRect>()->stretch_to_parent();
  // On a stretched rectangle the size is the difference from the parent, so -6 leaves a rim of 3
  // on each side: a card 1180 wide has a fill of 1174. It is set after stretching so that it
  // stays.
  inside->object().get<pb::UiRect>()->size_delta = {-6.0f, -6.0f};
  return &rim->object();
}

pb::Text* CoinBadge(pb::World& w, pb::Transform* canvas, const std::string& label_name) {
  pb::Image* pill = Box(w, "CoinBadge", canvas, {{1.0f, 1.0f}, {1.0f, 1.0f}, {-28.0f, -30.0f}, {210.0f, 58.0f}},
                        {0.0f, 0.0f, 0.0f, 0.45f});
  pb::Transform* t = &pill->transform();
  Box(w, "CoinRim", t, {{0.0f, 0.5f}, {0.5f, 0.5f}, {32.0f, 0.0f}, {42.0f, 42.0f}}, {0.78f, 0.55f, 0.08f, 1.0f}, "circle");
  Box(w, "Coin", t, {{0.0f, 0.5f}, {0.5f, 0.5f}, {32.0f, 0.0f}, {32.0f, 32.0f}}, kGold, "circle");
  Label(w, "CoinMark", t, {{0.0f, 0.5f}, {0.5f, 0.5f}, {32.0f, 1.0f}, {32.0f, 32.0f}}, 22.0f, "<b>C</b>",
        {0.62f, 0.40f, 0.02f, 1.0f});
  pb::Text* count = Label(w, label_name, t, {{0.0f, 0.5f}, {0.0f, 0.5f}, {62.0f, 0.0f}, {136.0f, 44.0f}}, 32.0f, "0",
                          kGold, pb::TextAlign::Left);
  // The "0" is a placeholder until the first update. The behaviour sits on the label's own object,
  // so the two live and die together.
  count->object().add<SavedCoins>()->label = count;
  return count;
}

pb::Text* StatBar(pb::World& w, pb::Transform* parent, const std::string& name, glm::vec2 offset, float width,
                  const std::string& caption, float share, const std::string& value, Colour colour) {
  pb::Object* row = Widget(w, name, parent, At(offset, {width, 40.0f}));
  pb::Transform* r = &row->transform();
  // The caption gets 60% of the width and the value 40%, so their boxes meet without overlapping.
  Label(w, "Caption", r, {{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {width * 0.6f, 20.0f}}, 17.0f, caption, kMuted,
        pb::TextAlign::Left);
  pb::Text* v = Label(w, "Value", r, {{1.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {width * 0.4f, 20.0f}}, 17.0f, value,
                      kText, pb::TextAlign::Right);
  Box(w, "Track", r, {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 2.0f}, {width, 10.0f}}, {1.0f, 1.0f, 1.0f, 0.12f});
  pb::Image* bar = Box(w, "Bar", r, {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 2.0f}, {width, 10.0f}}, colour);
  bar->fill_method = pb::FillMethod::Horizontal;
  // The bar is as large as its track and only its fill varies: a share of 0.4 on a width of 300
  // shows 120. Shares outside 0 to 1 show as empty or full, while the value text stays as given.
  bar->set_fill_amount(std::clamp(share, 0.0f, 1.0f));
  return v;
}

}  // namespace scenes::ui
