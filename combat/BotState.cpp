/*
 * Names the bot states and picks the one for this frame by testing the inputs in a fixed order of
 * priority, where the first match wins.
 */
#include "combat/BotState.h"

std::string_view to_string(BotState state) {
  switch (state) {
    case BotState::Held: return "Held";
    case BotState::Idle: return "Idle";
    case BotState::Roaming: return "Roaming";
    case BotState::Firing: return "Firing";
    case BotState::Strafing: return "Strafing";
    case BotState::Advancing: return "Advancing";
    case BotState::Closing: return "Closing";
    case BotState::TurningOnAttacker: return "TurningOnAttacker";
    case BotState::Chasing: return "Chasing";
    case BotState::Retreating: return "Retreating";
    case BotState::Down: return "Down";
  }
  return "?";
}

BotState next_state(BotState current, const BotInputs& in) {
  if (current == BotState::Down) return BotState::Down;
  if (in.held) return BotState::Held;
  if (!in.has_target) return BotState::Idle;
  // Retreat is tested before sight, so a bot on its way to cover ignores a visible target. Once at
  // cover with a target in sight it falls through to the fighting states.
  if (in.retreat_running && in.has_agent && !(in.at_cover && in.in_sight)) return BotState::Retreating;
  if (in.in_sight) {
    if (!in.clear_shot) return BotState::Closing;
    // Advancing outranks Strafing; without an agent neither can be chosen and the bot stands
    // Firing.
    if (in.has_agent && (in.advance_running || in.missed_too_long)) return BotState::Advancing;
    if (in.has_agent && in.can_strafe) return BotState::Strafing;
    return BotState::Firing;
  }
  if (in.answering_hit) return BotState::TurningOnAttacker;
  if (in.target_is_combatant && in.chase_running && in.has_agent && in.tracked_is_target &&
      in.short_of_last_seen)
    return BotState::Chasing;
  return BotState::Roaming;
}
