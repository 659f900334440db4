#pragma once
// The layout check: walks every shown widget of a world as a screen of the given size would show
// it, and names each fault a player would meet:
//   - a shown text that leaves its box (after wrapping and shrinking), the panel, card or button
//     it is laid on (its nearest ancestor with an image), or the screen;
//   - a button that can take a click but lies partly off the screen, or is covered at its centre
//     or near its corners by another widget drawn over it (one that takes the pointer, or one
//     that lets it through, such as a banner);
//   - a button that can take a click inside the strip an advertising banner keeps for itself;
//   - a shown text of another widget drawn over a button that can take a click, or under it.
// Buttons beneath a full-canvas cover (a dialog's or panel's dim cover) are out of reach by
// design and are not checked; the cover's own buttons are.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/Widgets.h"

namespace test {

/// "Canvas/Panel/Widget": the widget's place in its tree, for fault messages.
inline std::string widget_path(const pb::Object& o) {
  std::string path = o.name();
  for (const pb::Object* p = o.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

inline std::vector<std::string> layout_faults(const pb::World& world, glm::vec2 screen) {
  constexpr float kSlack = 1.0f;  // screen pixels of rounding
  std::vector<std::string> faults;
  std::vector<const pb::Object*> canvases;
  pb::ui::find_canvases(world, canvases);
  const auto inside = [&](const pb::Rect& r) {
    return r.min.x >= -kSlack && r.min.y >= -kSlack && r.max.x <= screen.x + kSlack && r.max.y <= screen.y + kSlack;
  };
  const auto describe = [](const pb::Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "x %.0f..%.0f, y %.0f..%.0f", static_cast<double>(r.min.x),
                  static_cast<double>(r.max.x), static_cast<double>(r.min.y), static_cast<double>(r.max.y));
    return std::string(text);
  };

  struct Candidate {
    const pb::Object* object;
    pb::Rect rect;
    std::size_t order;
  };
  std::vector<Candidate> buttons;
  std::unordered_map<const pb::Object*, pb::Rect> backings;  // shown images met so far
  std::vector<Candidate> images;                             // every shown image, in drawing order
  std::vector<Candidate> texts;                              // every shown text as drawn, in order
  std::size_t order = 0, last_cover = 0;
  pb::Rect canvas_area;
  pb::ui::walk_ui(canvases, screen, [&](const pb::ui::WidgetVisit& w) {
    ++order;
    const pb::Object& o = *w.object;
    if (o.get<pb::Canvas>() && (!o.parent() || !pb::ui::canvas_of(*o.parent()))) canvas_area = w.rect;
    if (w.alpha <= 0.0f) return;
    if (const pb::Image* image = o.get<pb::Image>(); image && image->enabled && image->colour.a > 0.0f) {
      backings[&o] = w.rect;
      images.push_back({&o, w.rect, order});
    }
    if (const pb::Image* image = o.get<pb::Image>(); image && image->enabled && w.raycast_target) {
      if (w.rect.min.x <= canvas_area.min.x + kSlack && w.rect.min.y <= canvas_area.min.y + kSlack &&
          w.rect.max.x >= canvas_area.max.x - kSlack && w.rect.max.y >= canvas_area.max.y - kSlack)
        last_cover = order;
    }
    if (const pb::Text* t = o.get<pb::Text>(); t && t->enabled && !t->text.empty() && w.scale > 0.0f) {
      const pb::ui::FittedText& fit = t->fitted(w.rect.size() / w.scale);
      const glm::vec2 size{fit.width * w.scale, fit.height * w.scale};
      float left = w.rect.center().x - size.x * 0.5f;
      if (t->align == pb::TextAlign::Left) left = w.rect.min.x;
      if (t->align == pb::TextAlign::Right) left = w.rect.max.x - size.x;
      const pb::Rect drawn{{left, w.rect.center().y - size.y * 0.5f}, {left + size.x, w.rect.center().y + size.y * 0.5f}};
      texts.push_back({&o, drawn, order});
      if (!fit.fits)
        faults.push_back(widget_path(o) + ": text \"" + t->text + "\" needs " + describe(drawn) + " but its box is " +
                         describe(w.rect));
      else if (!inside(drawn))
        faults.push_back(widget_path(o) + ": text \"" + t->text + "\" leaves the screen (" + describe(drawn) + ")");
      else
        for (const pb::Object* p = o.parent(); p; p = p->parent()) {
          const auto backing = backings.find(p);
          if (backing == backings.end()) continue;
          const pb::Rect& b = backing->second;
          if (drawn.min.x < b.min.x - kSlack || drawn.min.y < b.min.y - kSlack || drawn.max.x > b.max.x + kSlack ||
              drawn.max.y > b.max.y + kSlack)
            faults.push_back(widget_path(o) + ": text \"" + t->text + "\" (" + describe(drawn) + ") leaves " +
                             widget_path(*p) + " (" + describe(b) + ")");
          break;
        }
    }
    if (const pb::Button* b = o.get<pb::Button>(); b && b->can_click() && w.raycast_target && o.get<pb::Image>())
      buttons.push_back({&o, w.rect, order});
  });
  // The banner's strip: the band a shown canvas keeps for itself along the bottom.
  const pb::Object* sorted[16];
  const std::size_t shown = pb::ui::detail::order_canvases(canvases, sorted, std::size(sorted));
  const float strip = pb::ui::detail::shared_area(sorted, shown, screen).min.y;

  for (const Candidate& c : buttons) {
    if (c.order < last_cover) continue;  // beneath a dialog's or panel's cover
    const std::string name = widget_path(*c.object);
    if (!inside(c.rect)) {
      faults.push_back(name + ": button lies off the screen (" + describe(c.rect) + ")");
      continue;
    }
    const glm::vec2 lo = c.rect.min + c.rect.size() * 0.2f, hi = c.rect.max - c.rect.size() * 0.2f;
    const auto inside_button = [&](const pb::Object* o) {
      for (; o; o = o->parent())
        if (o == c.object) return true;
      return false;
    };
    const auto covered_at = [&](glm::vec2 p) -> const pb::Object* {
      for (auto it = images.rbegin(); it != images.rend() && it->order > c.order; ++it)
        if (it->rect.contains(p) && !inside_button(it->object)) return it->object;
      const pb::Button* hit = pb::ui::button_at(canvases, screen, p);
      return hit == c.object->get<pb::Button>() ? nullptr : hit ? &hit->object() : c.object;
    };
    for (glm::vec2 p : {c.rect.center(), lo, hi, glm::vec2{lo.x, hi.y}, glm::vec2{hi.x, lo.y}})
      if (const pb::Object* by = covered_at(p)) {
        faults.push_back(name + ": button is covered at (" + std::to_string(static_cast<int>(p.x)) + ", " +
                         std::to_string(static_cast<int>(p.y)) + ") by " + widget_path(*by));
        break;
      }
    // Another widget's text over the button (or hidden beneath it): a label that grew into it.
    for (const Candidate& t : texts) {
      if (t.order < last_cover || inside_button(t.object)) continue;
      const float wide = std::min(t.rect.max.x, c.rect.max.x) - std::max(t.rect.min.x, c.rect.min.x);
      const float tall = std::min(t.rect.max.y, c.rect.max.y) - std::max(t.rect.min.y, c.rect.min.y);
      if (wide > kSlack && tall > kSlack) {
        faults.push_back(name + ": button meets the text of " + widget_path(*t.object) + " (" + describe(t.rect) + ")");
        break;
      }
    }
    const pb::Canvas* own = pb::ui::canvas_of(*c.object);
    if (strip > 0.0f && !(own && own->reserve_bottom > 0.0f) && c.rect.min.y < strip - kSlack)
      faults.push_back(name + ": button lies under the advertising banner (" + describe(c.rect) + ")");
  }
  return faults;
}

}  // namespace test
