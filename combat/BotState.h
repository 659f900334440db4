#pragma once
// The states a bot is in and the one rule that moves it between them. The bot measures what it
// has this frame (what it sees, whether a ball would fly, its clocks) into BotInputs; next_state
// picks the state; the bot then does that state's work. The rule reads nothing else, so it can be
// checked on its own.
#include <cstdint>
#include <string_view>

enum class BotState : std::uint8_t {
  /// Fighting not yet released: it looks for nobody, fires at nobody and takes no harm.
  Held,
  /// No target at all: it stands where it is.
  Idle,
  /// No combatant in sight: it walks to its roaming point (or the hunted player). A combatant
  /// target it has lost and does not chase is given up for a new roaming point.
  Roaming,
  /// Its target in sight and a clear shot: it stands, faces the target and fires.
  Firing,
  /// As Firing, stepping from side to side across the line while it fires.
  Strafing,
  /// As Firing, but a while without a hit: it walks in on the target, still firing.
  Advancing,
  /// Its target in sight past a corner a ball would hit: it walks on towards the target.
  Closing,
  /// Hit from out of sight: it stops and turns towards the shooter.
  TurningOnAttacker,
  /// Its target lost from sight: it walks to where the target was last seen.
  Chasing,
  /// Hurt in a fight: it breaks off and walks to cover out of the threat's sight, firing at
  /// nobody, and waits there patching itself up; in sight of a combatant at the cover it fights.
  Retreating,
  /// Taken out: out of play until it respawns (for good in free-for-all).
  Down,
};

std::string_view to_string(BotState state);

/// What the bot knows when it decides, each measured before the decision.
struct BotInputs {
  bool held = false;               // fighting not yet released
  bool has_target = false;         // it has a current target
  bool in_sight = false;           // a combatant in its sight cone in clear view is its target
  bool clear_shot = false;         // a ball fired now would reach the target
  bool has_agent = false;          // it has a navigation agent to walk with
  bool can_strafe = false;         // its level steps aside while firing
  bool advance_running = false;    // an advance started earlier has time left
  bool missed_too_long = false;    // standing and firing without a hit for kMissAdvanceAfter
  bool answering_hit = false;      // turning on the shooter of an unseen hit, still in time
  bool target_is_combatant = false;
  bool chase_running = false;      // the chase time after last seeing the target is not over
  bool tracked_is_target = false;  // the last sighting is of the current target
  bool short_of_last_seen = false; // it is not yet where the target was last seen
  bool retreat_running = false;    // a retreat to cover has time left
  bool at_cover = false;           // it stands at the cover of its retreat
};

/// The state for this frame. Down holds until the respawn takes the bot out of it; every other
/// state is decided afresh from the inputs.
BotState next_state(BotState current, const BotInputs& in);
