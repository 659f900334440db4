#pragma once
// The match's interface: timer, countdowns, combatants in play, kills, health, ammunition and
// reload bars, aim cursor, kill and join messages, the pause button, and the pause and end panels.
#include <string_view>

#include "platform/core/Prefab.h"

namespace pb {
class Button;
class Image;
class Object;
class Text;
class Transform;
class World;
}  // namespace pb
class GameHandler;

namespace scenes {

struct Hud {
  pb::Object* canvas = nullptr;
  pb::Text* timer = nullptr;            // "02:30"
  pb::Text* last_seconds = nullptr;     // big "24" ... "0"
  pb::Text* start_countdown = nullptr;  // "3", "2", "1", "GO!"
  pb::Text* alive = nullptr;
  pb::Text* kills = nullptr;
  pb::Text* bullets = nullptr;
  pb::Text* reload_caption = nullptr;
  pb::Image* reload_bar = nullptr;
  pb::Image* health_bar = nullptr;
  pb::Object* aim_cursor = nullptr;
  pb::Object* hit_marker = nullptr;     // an X over the cursor when the player's ball lands
  pb::Object* hit_indicator = nullptr;  // turns about the centre to point at the last shooter
  pb::Image* hit_tint = nullptr;        // red over the whole view, briefly, when hit
  pb::Transform* messages = nullptr;  // kill and join messages stack here
  pb::Button* pause_button = nullptr;
  pb::Text* out_note = nullptr;   // "<killer> got you" while the player is out
  pb::Text* back_in = nullptr;    // war: "BACK IN 4" ... "BACK IN 1"
  pb::Object* controls_card = nullptr;  // the controls, over the first match a player plays

  pb::Object* pause_menu = nullptr;
  pb::Button* resume = nullptr;
  pb::Button* pause_replay = nullptr;
  pb::Button* pause_home = nullptr;
  pb::Object* pause_controls = nullptr;  // the controls beside the pause panel, always

  pb::Object* end_menu = nullptr;
  pb::Text* end_result = nullptr;  // "YOU WIN" / "YOU LOSE"
  pb::Text* end_cause = nullptr;   // "Time is up", "Last one standing", "Hit out by <killer>"
  pb::Text* end_place = nullptr;   // "PLACE 2 OF 7"
  pb::Text* end_stats = nullptr;   // the player's shots, hits, accuracy, deaths, best streak
  pb::Text* end_kills = nullptr;
  pb::Text* end_coins = nullptr;
  pb::Button* end_replay = nullptr;
  pb::Button* end_home = nullptr;
};

/// Builds the interface tree under a new canvas; the panels start hidden.
Hud BuildHud(pb::World& world);
/// Gives the match controller its labels and panels and binds the buttons to it.
void ConnectMatchController(const Hud& hud, GameHandler& handler);
/// The template of one kill or join message line.
const pb::Prefab& MessageLabel();

/// Whether a click on the HUD's button of this name changes how the match plays: pausing,
/// resuming and the ways out of it. A replay records and plays back these clicks alone; the
/// settings panel's, say, change the player's settings, not the match.
bool ClickChangesPlay(std::string_view button_name);

}  // namespace scenes
