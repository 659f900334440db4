#pragma once
// The replays screen, reached from the main menu: the recorded matches, newest first (date, mode,
// arena, result, length), each with a WATCH button and a KEEP button (kept ones are never pruned);
// and the request that the WATCH buttons (and
// the end panel's) leave for the window, which opens the match in its viewer.
#include <optional>
#include <string>

namespace pb {
class World;
}

namespace scenes {

/// The replay a WATCH button asked to see: a file, or empty for the match just played. The
/// window's frame loop takes it (and clears it).
std::optional<std::string>& ReplayWatchRequest(pb::World& world);

/// Builds "Replays".
void BuildReplaysScreen(pb::World& world);

}  // namespace scenes
