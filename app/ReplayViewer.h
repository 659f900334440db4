#pragma once
// A recorded match in the window. Keys:
//   Space pause / play          . (while paused) one frame on
//   + / -  faster / slower, 0.25x to 8x
//   Tab    next combatant's eyes (the player first)
//   F      the free camera: W A S D move it, Q / E down and up, J L I K turn it
//   N / P  next / previous hit-out          Left / Right  5 s back / on
//   0 to 9 jump to that tenth of the match  Home  the start
//   Esc    back (to the game, or out of `paintball replay`)
// Seeking plays the match again from its start at full speed, without drawing.
#include <string>

#include "progress/ReplayFile.h"

namespace pb::render {
class Renderer;
class Window;
}  // namespace pb::render

namespace pb {
class Transform;
}

namespace app {

class Simulation;

/// Puts `eye` where combatant `index` of `match` looks from (0 the player, its own camera; a bot,
/// just before its head); false when that combatant is gone. `who` gets its name for a caption.
bool PlaceEyeOn(const Simulation& match, int index, pb::Transform& eye, std::string* who = nullptr);

/// A picture of one moment instead of watching: `seconds` into the match, through combatant `view`
/// (0 the player, 1 on the bots in joining order, -1 the free camera).
struct WatchShot {
  std::string file;
  double seconds = 0.0;
  int view = 0;
};

/// Shows `replay` until Esc; false when the window was closed (the game should stop too). With
/// `shot`, writes that picture and returns whether it could.
bool WatchReplay(pb::render::Window& window, pb::render::Renderer& renderer, const Replay& replay,
                 const WatchShot* shot = nullptr);

}  // namespace app
