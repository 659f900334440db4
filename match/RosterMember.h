#pragma once
// What the roster's start sequence asks of the behaviours on a combatant it places. The combat
// behaviours implement it (a bot takes its name, the player's gun its trigger lock), so the match
// layer never includes them.
#include <string>

class RosterMember {
 public:
  virtual ~RosterMember() = default;
  /// A bot joins the match under this display name.
  virtual void JoinedAs(const std::string& name) { (void)name; }
  /// The opening countdown locks the trigger and releases it at "GO!".
  virtual void SetTriggerLocked(bool locked) { (void)locked; }

 protected:
  RosterMember() = default;
  RosterMember(const RosterMember&) = default;
  RosterMember& operator=(const RosterMember&) = default;
};
