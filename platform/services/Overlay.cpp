/*
 * Builds an overlay as a tree of interface objects: a canvas at the root, a stretched cover under
 * it and a fixed-size box in the cover. The caller makes the panel first, then passes its box to
 * the label and button builders. Both read the box's size to work out their own layout, so that
 * size has to be set before they run.
 */
#include "platform/services/Overlay.h"

#include <algorithm>

#include "platform/core/World.h"

namespace pb::overlay {
namespace {

constexpr Colour kBox{0.09f, 0.11f, 0.16f, 0.97f};
constexpr Colour kButton{0.98f, 0.55f, 0.12f, 1.0f};
constexpr Colour kQuietButton{0.30f, 0.34f, 0.42f, 1.0f};
constexpr float kButtonHeight = 58.0f;

// Both anchors sit on one point, so `size` is the widget's whole size and `offset` runs from that
// point to its centre. The object must already have a UiRect.
UiRect& place(Object* o, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size) {
  auto* r = o->get<UiRect>();
  r->anchor_min = r->anchor_max = anchor;
  r->pivot = {0.5f, 0.5f};
  r->anchored_position = offset;
  r->size_delta = size;
  return *r;
}

}  // namespace

Panel make_panel(World& world, const std::string& name, int sort_order, glm::vec2 size, Colour cover) {
  World::BuildScope scope(world);
  Panel p;
  p.root = world.create_object(name);
  p.root->add<Canvas>()->sort_order = sort_order;
  p.root->add<UiRect>();
  Object* dim = ui::make_widget(world, "Cover", &p.root->transform());
  dim->get<UiRect>()->stretch_to_parent();
  dim->add<Image>()->colour = cover;
  // The box is a child of the cover, so it is drawn after it and takes the pointer before it.
  Object* box = ui::make_widget(world, "Box", &dim->transform());
  place(box, {0.5f, 0.5f}, {0.0f, 0.0f}, size);
  box->add<Image>()->colour = kBox;
  p.box = &box->transform();
  return p;
}

Text* add_label(World& world, Transform* box, const std::string& name, const std::string& text, float y,
                float font_size, Colour colour) {
  World::BuildScope scope(world);
  Object* o = ui::make_widget(world, name, box);
  // Leaves 20 units free on each side: a box 600 wide gives a label 560 wide.
  const float width = box->object().get<UiRect>()->size_delta.x - 40.0f;
  place(o, {0.5f, 0.5f}, {0.0f, y}, {width, font_size * 1.6f});
  auto* t = o->add<Text>();
  t->text = text;
  t->font_size = font_size;
  t->colour = colour;
  return t;
}

std::vector<Button*> add_buttons(World& world, Transform* box, const std::vector<std::string>& captions) {
  World::BuildScope scope(world);
  std::vector<Button*> out;
  const glm::vec2 box_size = box->object().get<UiRect>()->size_delta;
  // Counting at least one keeps the divisions below valid for an empty list, which then yields no
  // buttons.
  const float n = static_cast<float>(std::max<std::size_t>(captions.size(), 1));
  const float gap = 20.0f;
  // In a box 600 wide, three buttons get (600 - 40 - 40) / 3 = 173.3 each; two would get 270 and
  // are capped at 240.
  const float width = std::min(240.0f, (box_size.x - 40.0f - gap * (n - 1.0f)) / n);
  const float y = -box_size.y * 0.5f + 24.0f + kButtonHeight * 0.5f;
  for (std::size_t i = 0; i < captions.size(); ++i) {
    // Centres the row on the box: two buttons 240 wide land at -130 and 130, a single one at 0.
    const float x = (static_cast<float>(i) - (n - 1.0f) * 0.5f) * (width + gap);
    Object* o = ui::make_widget(world, captions[i], box);
    place(o, {0.5f, 0.5f}, {x, y}, {width, kButtonHeight});
    // A lone button is the cancel button too, yet keeps the main colour.
    const bool last = i + 1 == captions.size();
    // Several buttons: the first is the one the dialog asks for, the cancel button is quieter.
    o->add<Image>()->colour = last && captions.size() > 1 ? kQuietButton : kButton;
    auto* b = o->add<Button>();
    b->normal_colour = colours::white;
    b->cancel = last;
    Object* caption = ui::make_widget(world, "Caption", &o->transform());
    caption->get<UiRect>()->stretch_to_parent();
    auto* t = caption->add<Text>();
    t->text = captions[i];
    t->font_size = 26.0f;
    out.push_back(b);
  }
  return out;
}

}  // namespace pb::overlay
