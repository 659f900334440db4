#pragma once
// The desktop services' own look: a canvas above the game with a dim cover that takes every
// pointer press, a centred box, a title, a message and a row of buttons. Dialogs and the house
// adverts are built from these pieces.
#include <string>
#include <vector>

#include "platform/ui/Widgets.h"

namespace pb::overlay {

/// Canvas drawing orders: adverts above the game's interface, dialogs above the adverts.
inline constexpr int kAdvertOrder = 900;
inline constexpr int kDialogOrder = 1000;

struct Panel {
  Object* root = nullptr;     // the canvas object; destroying it removes the whole overlay
  Transform* box = nullptr;   // the centred box the texts and buttons sit in
};

/// A full-window overlay named `name` with a dim cover and a box of `size` reference pixels.
Panel make_panel(World& world, const std::string& name, int sort_order, glm::vec2 size, Colour cover);
/// A label in the box, `y` reference pixels above the box's centre.
Text* add_label(World& world, Transform* box, const std::string& name, const std::string& text, float y,
                float font_size, Colour colour);
/// A row of buttons along the bottom of the box, each named after its caption; the last one is
/// the cancel button (Escape presses it).
std::vector<Button*> add_buttons(World& world, Transform* box, const std::vector<std::string>& captions);

}  // namespace pb::overlay
