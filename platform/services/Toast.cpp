/*
 * Shows each note as a line in one shared column, whose canvas is built on first use and found
 * again by name. A timer on each line removes it, so callers keep nothing and clean up nothing.
 */
#include "platform/services/Toast.h"

#include "platform/core/World.h"
#include "platform/ui/Widgets.h"

namespace pb::toast {
namespace {

constexpr Colour kStrip{0.08f, 0.10f, 0.15f, 0.92f};

// Removes its line once its time on screen is over (unscaled: notes show while paused too).
class ToastTimer : public Behaviour {
 public:
  float remaining = kSeconds;
  void update() override {
    remaining -= time().unscaled_delta_time();
    // The pending check avoids asking twice for the same object's removal.
    if (remaining <= 0.0f && !object().is_pending_destroy()) world().destroy(&object());
  }
};

Object* canvas(World& world) {
  if (Object* c = world.find(kCanvasName)) return c;
  World::BuildScope scope(world);
  Object* root = world.create_object(kCanvasName);
  root->add<Canvas>()->sort_order = kOrder;
  root->add<UiRect>();
  root->add<CanvasGroup>()->blocks_raycasts = false;  // notes never take a click
  Object* column = ui::make_widget(world, "Lines", &root->transform());
  auto* r = column->get<UiRect>();
  // Anchor and pivot are both the top centre, so the column hangs from the top edge, from 24 to
  // 424 units below it.
  r->anchor_min = r->anchor_max = {0.5f, 1.0f};
  r->pivot = {0.5f, 1.0f};
  r->anchored_position = {0.0f, -24.0f};
  r->size_delta = {900.0f, 400.0f};
  column->add<VerticalLayout>()->spacing = 8.0f;
  world.keep_across_loads(root);
  return root;
}

}  // namespace

void show(World& world, const std::string& text, float seconds) {
  Object* root = canvas(world);
  Transform* lines = root->transform().find("Lines");
  // An object that has the canvas's name but no "Lines" child gets no note.
  if (!lines) return;
  World::BuildScope scope(world);
  Object* line = ui::make_widget(world, "Toast", lines);
  auto* r = line->get<UiRect>();
  r->size_delta = {900.0f, 52.0f};
  line->add<Image>()->colour = kStrip;
  // Replaces the timer's default; zero or less removes the line at its first update.
  line->add<ToastTimer>()->remaining = seconds;
  Object* label = ui::make_widget(world, "Text", &line->transform());
  label->get<UiRect>()->stretch_to_parent();
  auto* t = label->add<Text>();
  t->text = text;
  t->font_size = 22.0f;
}

}  // namespace pb::toast
