/*
 * Hands out PB_VERSION, which LoadReplayForPlay compares with a replay's recorded version.
 */
#include "app/GameVersion.h"

namespace app {

std::string_view GameVersion() { return PB_VERSION; }

}  // namespace app
