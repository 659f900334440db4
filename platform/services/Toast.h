#pragma once
// Short notes on screen ("Copied to the clipboard", a reminder that fell due): a strip of lines
// near the top of the window above the game and its interface, each line gone after a few
// seconds of unscaled time. They are ordinary interface widgets, so the renderer draws them with
// the rest of the tree; they outlive scene loads.
#include <string>

namespace pb {

class World;

namespace toast {
inline constexpr float kSeconds = 4.0f;
/// Canvas drawing order: above the game's interface and the adverts, below dialogs.
inline constexpr int kOrder = 950;
/// Name of the canvas object that holds the lines.
inline constexpr const char* kCanvasName = "Toasts";

/// Shows `text` for `seconds`; newer lines stack below older ones.
void show(World& world, const std::string& text, float seconds = kSeconds);
}  // namespace toast

}  // namespace pb
