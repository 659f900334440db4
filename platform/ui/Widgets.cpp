#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/core/WorldLocal.h"

namespace pb {

void UiRect::stretch_to_parent() {
  anchor_min = {0.0f, 0.0f};
  anchor_max = {1.0f, 1.0f};
  pivot = {0.5f, 0.5f};
  anchored_position = {0.0f, 0.0f};
  size_delta = {0.0f, 0.0f};
}

// Recurses to the topmost UiRect on each call. With default fields directly under a 1280x720
// canvas, the anchor point is (640, 360) and the result runs from (590, 345) to (690, 375).
Rect UiRect::rect() const {
  Rect parent_rect;
  const Object* p = object().parent();
  const UiRect* parent_ui = p ? p->get<UiRect>() : nullptr;
  if (parent_ui) {
    parent_rect = parent_ui->rect();
  } else if (const Canvas* c = object().get<Canvas>()) {
    // An object carrying the Canvas fills the whole resolution and its own anchors are ignored,
    // unless its parent has a UiRect, which is tested first.
    return {{0.0f, 0.0f}, c->reference_resolution};
  } else if (const Canvas* pc = ui::canvas_of(object())) {
    parent_rect = {{0.0f, 0.0f}, pc->reference_resolution};
  }
  const glm::vec2 span = parent_rect.size();
  const glm::vec2 a0 = parent_rect.min + span * anchor_min;
  const glm::vec2 a1 = parent_rect.min + span * anchor_max;
  // With stretched anchors the delta grows or shrinks the span: a span of 1280 and a delta of -20
  // give a width of 1260.
  const glm::vec2 size = (a1 - a0) + size_delta;
  const glm::vec2 anchor_point = a0 + (a1 - a0) * pivot;
  const glm::vec2 pivot_pos = anchor_point + anchored_position;
  Rect r;
  r.min = pivot_pos - size * pivot;
  r.max = r.min + size;
  return r;
}

void Image::set_fill_amount(float amount) { fill_amount_ = std::clamp(amount, 0.0f, 1.0f); }

bool Button::can_click() const {
  if (!interactable || !is_live()) return false;
  // The walk starts at the button itself, so a group on the same object counts too, and one
  // forbidding group at any height is enough.
  for (const Object* o = &object(); o; o = o->parent())
    if (const CanvasGroup* g = o->get<CanvasGroup>(); g && !g->interactable) return false;
  return true;
}

namespace {
const WorldLocal<std::function<void(const Button&)>> g_click_listener;
}  // namespace

void ui::set_click_listener(World& world, std::function<void(const Button&)> listener) {
  g_click_listener.in(world) = std::move(listener);
}

bool Button::click() {
  if (!can_click()) return false;
  if (const auto& listener = g_click_listener.in(world()); listener) listener(*this);
  // An action may load a scene or destroy this button; run a copy of the list.
  const auto actions = on_click_;
  for (const auto& action : actions)
    if (action) action();
  return true;
}

void VerticalLayout::late_update() { arrange(); }

// Overwrites the anchors, pivot, position and width of each child it places; only the height is
// the child's own. Three children 30 high with spacing 4 land at 0, -34 and -68. Skipped children
// leave no gap.
void VerticalLayout::arrange() {
  float y = 0.0f;
  for (Transform* c = transform().first_child(); c; c = c->next_sibling()) {
    Object& child = c->object();
    UiRect* r = child.get<UiRect>();
    if (!r || !child.active_self() || child.is_pending_destroy()) continue;
    r->anchor_min = {0.0f, 1.0f};
    r->anchor_max = {1.0f, 1.0f};
    r->pivot = {0.5f, 1.0f};
    r->anchored_position = {0.0f, -y};
    r->size_delta.x = 0.0f;
    y += r->size_delta.y + spacing;
  }
}

namespace ui {

Canvas* canvas_of(const Object& object) {
  for (const Object* o = &object; o; o = o->parent())
    if (Canvas* c = o->get<Canvas>()) return c;
  return nullptr;
}

// Groups multiply, so two nested groups at 0.5 give 0.25; with no group the result is 1.
float group_alpha(const Object& object) {
  float a = 1.0f;
  for (const Object* o = &object; o; o = o->parent())
    if (const CanvasGroup* g = o->get<CanvasGroup>()) a *= g->alpha;
  return a;
}

Object* make_widget(World& world, std::string_view name, Transform* parent) {
  Object* o = world.create_object(name, parent);
  o->add<UiRect>();
  return o;
}

namespace {
// Storage of destroyed labels' texts, per world; only strings too long to sit inside the string
// itself are worth keeping, and only a few.
constexpr std::size_t kSpareTexts = 32;
WorldLocal<std::vector<std::string>> g_spare_texts;
}  // namespace

std::string take_text(World& world) {
  std::vector<std::string>& spare = g_spare_texts.in(world);
  if (spare.empty()) return {};
  std::string text = std::move(spare.back());
  spare.pop_back();
  // Clearing drops the old characters but keeps the allocation, which is the point of the pool.
  text.clear();
  return text;
}

Text* clone_label(World& world, const Prefab* label_template, Transform* parent, std::string text) {
  if (!label_template) return nullptr;
  Object* clone = world.instantiate(*label_template, parent);
  Text* label = clone->get<Text>();
  if (label) label->set_text(std::move(text));
  return label;
}

}  // namespace ui

const ui::FittedText& Text::fitted(glm::vec2 box) const {
  const float floor = min_font_size > 0.0f ? min_font_size : std::max(ui::kMinShrunkSize, font_size * ui::kShrinkFloor);
  // Boxes are compared to a hundredth of a pixel: a box that is laid out afresh each frame gives
  // the same numbers, and a real change of size lays the text out again.
  const bool same_box = std::abs(box.x - fit_box_.x) < 0.01f && std::abs(box.y - fit_box_.y) < 0.01f;
  // The text is known by a hash, not a copy: labels that come and go (kill messages) then cost
  // no heap memory here.
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (const char ch : text) hash = (hash ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
  if (same_box && font_size == fit_size_ && floor == fit_floor_ && hash == fit_source_) return fit_;
  ui::fit_text(ui::font_metrics(), text, font_size, floor, font_size >= ui::kBoldFromSize, box, fit_);
  fit_source_ = hash;
  fit_box_ = box;
  fit_size_ = font_size;
  fit_floor_ = floor;
  return fit_;
}

void Text::on_destroy() {
  // An empty string's capacity is what fits inside the object, so anything at or below it owns no
  // heap block to save.
  if (text.capacity() <= std::string().capacity()) return;
  std::vector<std::string>& spare = ui::g_spare_texts.in(world());
  // Reserving the full pool once keeps later destructions from reallocating the vector. When the
  // pool is full, the string is simply freed with its label.
  if (spare.capacity() < ui::kSpareTexts) spare.reserve(ui::kSpareTexts);
  if (spare.size() < ui::kSpareTexts) spare.push_back(std::move(text));
}

}  // namespace pb
