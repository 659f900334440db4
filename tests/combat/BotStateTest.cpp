// The bot's transition rule as a table: the state it is in and what it knows, and the state it
// must be put in.
#include <gtest/gtest.h>

#include "combat/BotState.h"

namespace {

// Inputs named by the facts that are true; every other is false.
enum Fact : unsigned {
  // One bit per fact, so a table row can combine facts with | and take one away with & ~.
  kHeld = 1u << 0,
  kTarget = 1u << 1,
  kSight = 1u << 2,
  kClear = 1u << 3,
  kAgent = 1u << 4,
  kStrafe = 1u << 5,
  // Keeps an advance going, or resumes it from Closing, but has no effect once the clear shot is
  // gone.
  kAdvanceRunning = 1u << 6,
  // Starts an advance when there is a clear shot and an agent to move with; without the agent the
  // bot keeps firing.
  kMissedTooLong = 1u << 7,
  kAnsweringHit = 1u << 8,
  // Tells a real opponent from a roaming point, which is also a target but is never chased.
  kCombatant = 1u << 9,
  kChaseRunning = 1u << 10,
  // Says the last sighting belongs to the present target. If it belongs to another, the chase is
  // given up.
  kTrackedIsTarget = 1u << 11,
  kShortOfLastSeen = 1u << 12,
  kRetreat = 1u << 13,
  // Changes what a running retreat does: at cover the bot waits while nobody is in sight, and
  // fights once somebody is.
  kAtCover = 1u << 14,
};

// Each masked bit turns into a bool, true for any nonzero result. A new input field needs a bit
// and a line here, or no row can set it.
BotInputs inputs(unsigned facts) {
  BotInputs in;
  in.held = facts & kHeld;
  in.has_target = facts & kTarget;
  in.in_sight = facts & kSight;
  in.clear_shot = facts & kClear;
  in.has_agent = facts & kAgent;
  in.can_strafe = facts & kStrafe;
  in.advance_running = facts & kAdvanceRunning;
  in.missed_too_long = facts & kMissedTooLong;
  in.answering_hit = facts & kAnsweringHit;
  in.target_is_combatant = facts & kCombatant;
  in.chase_running = facts & kChaseRunning;
  in.tracked_is_target = facts & kTrackedIsTarget;
  in.short_of_last_seen = facts & kShortOfLastSeen;
  in.retreat_running = facts & kRetreat;
  in.at_cover = facts & kAtCover;
  return in;
}

// In sight but with no clear shot, which by itself means Closing; rows add kClear to get to
// firing, strafing or advancing.
constexpr unsigned kSeen = kTarget | kSight | kAgent | kCombatant | kTrackedIsTarget;
// What a chase needs, with the target out of sight. Five rows below each remove one bit, and each
// of them ends in Roaming, so none of those five conditions can be dropped from the rule.
constexpr unsigned kChase = kTarget | kAgent | kCombatant | kChaseRunning | kTrackedIsTarget | kShortOfLastSeen;

TEST(BotState, TheTransitionTable) {
  using S = BotState;
  struct Case {
    const char* what;
    S from;
    unsigned facts;
    S to;
  };
  // Read together the rows fix a priority: Down, then held, then a retreat, then a target in
  // sight, then answering a hit, then chasing, then roaming, and Idle without a target. Example:
  // kSeen with kClear, kStrafe and kMissedTooLong allows firing, strafing and advancing, and must
  // give Advancing. A rule moved up or down in next_state shows up in the rows that set two
  // conditions at once.
  const Case cases[] = {
      {"held before the release, whatever it sees", S::Firing, kHeld | kSeen | kClear, S::Held},
      {"released with no target", S::Held, 0, S::Idle},
      {"released with a roaming point", S::Held, kTarget | kAgent, S::Roaming},
      {"down stays down, even seeing a target", S::Down, kSeen | kClear, S::Down},
      {"down stays down while held", S::Down, kHeld, S::Down},
      {"a clear shot: stands and fires", S::Roaming, kSeen | kClear, S::Firing},
      {"a clear shot with no agent: fires from where it is", S::Roaming, (kSeen & ~kAgent) | kClear, S::Firing},
      {"a strafing level steps aside while firing", S::Firing, kSeen | kClear | kStrafe, S::Strafing},
      {"a strafing level with no agent stands", S::Firing, (kSeen & ~kAgent) | kClear | kStrafe, S::Firing},
      {"no hit for too long: advances", S::Firing, kSeen | kClear | kMissedTooLong, S::Advancing},
      {"advancing beats strafing", S::Strafing, kSeen | kClear | kStrafe | kMissedTooLong, S::Advancing},
      {"an advance with time left goes on", S::Advancing, kSeen | kClear | kAdvanceRunning, S::Advancing},
      {"an advance resumes after a corner", S::Closing, kSeen | kClear | kAdvanceRunning, S::Advancing},
      {"no agent cannot advance", S::Firing, (kSeen & ~kAgent) | kClear | kMissedTooLong, S::Firing},
      {"seen past a corner: closes in", S::Firing, kSeen, S::Closing},
      {"past a corner, advance clocks do not matter", S::Advancing, kSeen | kAdvanceRunning | kStrafe, S::Closing},
      {"in sight beats answering a hit", S::TurningOnAttacker, kSeen | kClear | kAnsweringHit, S::Firing},
      {"hit from out of sight: turns on the shooter", S::Roaming, kTarget | kAgent | kAnsweringHit, S::TurningOnAttacker},
      {"with no agent it still turns on the shooter", S::Roaming, kTarget | kAnsweringHit, S::TurningOnAttacker},
      {"answering a hit beats chasing", S::Chasing, kChase | kAnsweringHit, S::TurningOnAttacker},
      {"lost from sight: chases", S::Firing, kChase, S::Chasing},
      {"chase time over: gives up", S::Chasing, kChase & ~kChaseRunning, S::Roaming},
      {"at the last sighting: gives up", S::Chasing, kChase & ~kShortOfLastSeen, S::Roaming},
      {"last sighting of another: gives up", S::Chasing, kChase & ~kTrackedIsTarget, S::Roaming},
      {"no agent: does not chase", S::Firing, kChase & ~kAgent, S::Roaming},
      {"a roaming point is not chased", S::Roaming, kChase & ~kCombatant, S::Roaming},
      {"turning time over: back to roaming", S::TurningOnAttacker, kTarget | kAgent, S::Roaming},
      {"target lost altogether", S::Chasing, kAgent | kCombatant, S::Idle},
      {"hurt: breaks off to cover, whatever it sees", S::Firing, kSeen | kClear | kRetreat, S::Retreating},
      {"breaking off beats answering a hit", S::Roaming, kTarget | kAgent | kAnsweringHit | kRetreat, S::Retreating},
      {"at cover, out of sight: waits", S::Retreating, kTarget | kAgent | kRetreat | kAtCover, S::Retreating},
      {"at cover, someone in sight: fights", S::Retreating, kSeen | kClear | kRetreat | kAtCover, S::Firing},
      {"retreat over: back to its target", S::Retreating, kSeen | kClear, S::Firing},
      {"with no agent it cannot retreat", S::Firing, (kSeen & ~kAgent) | kClear | kRetreat, S::Firing},
      {"held beats a retreat", S::Retreating, kHeld | kRetreat, S::Held},
  };
  // Each row passes its own starting state and facts, so rows can be added or reordered freely.
  // Comparing names instead of enum values makes a failure print readable states.
  for (const Case& c : cases)
    EXPECT_EQ(to_string(next_state(c.from, inputs(c.facts))), to_string(c.to)) << c.what;
}

}  // namespace
