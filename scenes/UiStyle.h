#pragma once
// The look every screen of the game shares: a dark ink background speckled with paint, one bold
// title, large rounded buttons with hover, press and focus looks, cards for modes and guns, and
// the coin badge. Screens are laid out at 1280 x 720 reference pixels; the canvas scales them to
// any window (see platform/ui/UiLayout.h).
#include <string>

#include <glm/vec2.hpp>

#include "platform/ui/Widgets.h"

namespace scenes::ui {

using pb::Colour;

// The palette.
inline constexpr Colour kInk{0.055f, 0.07f, 0.10f, 1.0f};        // screen background
inline constexpr Colour kPanel{0.10f, 0.13f, 0.19f, 0.96f};      // cards and panels
inline constexpr Colour kPanelEdge{0.20f, 0.25f, 0.34f, 1.0f};   // a card's rim
inline constexpr Colour kOrange{0.98f, 0.52f, 0.10f, 1.0f};      // the main action
inline constexpr Colour kTeal{0.10f, 0.70f, 0.72f, 1.0f};        // secondary actions
inline constexpr Colour kSlate{0.27f, 0.31f, 0.40f, 1.0f};       // back and minor buttons
inline constexpr Colour kGold{1.0f, 0.80f, 0.18f, 1.0f};         // coins and highlights
inline constexpr Colour kMagenta{0.90f, 0.18f, 0.55f, 1.0f};
inline constexpr Colour kLime{0.55f, 0.90f, 0.20f, 1.0f};
inline constexpr Colour kText{0.93f, 0.95f, 1.0f, 1.0f};
inline constexpr Colour kMuted{0.62f, 0.68f, 0.78f, 1.0f};

enum class ButtonStyle { Primary, Secondary, Quiet };

/// A widget's placement: an anchor point in the parent, the widget's own pivot, an offset from
/// the anchor and a size, all in reference pixels.
struct Place {
  glm::vec2 anchor{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 offset{0.0f};
  glm::vec2 size{100.0f, 30.0f};
};

/// Centred in the parent, `offset` from its centre.
inline Place At(glm::vec2 offset, glm::vec2 size) { return {{0.5f, 0.5f}, {0.5f, 0.5f}, offset, size}; }

pb::Object* Widget(pb::World& w, const std::string& name, pb::Transform* parent, const Place& p);
pb::Text* Label(pb::World& w, const std::string& name, pb::Transform* parent, const Place& p, float font_size,
                std::string text, Colour colour = kText, pb::TextAlign align = pb::TextAlign::Center);
pb::Image* Box(pb::World& w, const std::string& name, pb::Transform* parent, const Place& p, Colour colour,
               std::string shape = "");

/// A root canvas for a screen, with the ink background and a scatter of paint splats behind
/// everything. `seed` varies the splats from screen to screen.
pb::Object* ScreenCanvas(pb::World& w, const std::string& name, unsigned seed);
/// The screen's title across the top, with a smaller line under it.
void Title(pb::World& w, pb::Transform* canvas, const std::string& title, const std::string& subtitle);
/// A button named `name` (the operation it calls) with `caption` centred on it.
pb::Button* ActionButton(pb::World& w, const std::string& name, pb::Transform* parent, const Place& p,
                         const std::string& caption, ButtonStyle style = ButtonStyle::Primary, float font_size = 30.0f);
/// A card: a rimmed panel that other widgets are laid on.
pb::Object* Card(pb::World& w, const std::string& name, pb::Transform* parent, const Place& p,
                 Colour fill = kPanel);
/// The coin badge, top right of a screen: a coin and the count. The count follows the save
/// record's coins every frame, whether or not the screen's behaviour also writes it. Returns the
/// count's label.
pb::Text* CoinBadge(pb::World& w, pb::Transform* canvas, const std::string& label_name = "Coins");
/// A labelled stat bar ("RATE", 0..1 filled) on a card; returns the value's label.
pb::Text* StatBar(pb::World& w, pb::Transform* parent, const std::string& name, glm::vec2 offset, float width,
                  const std::string& caption, float share, const std::string& value, Colour colour);

}  // namespace scenes::ui
