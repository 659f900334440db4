#pragma once
// The game's version. It is the release version (the project's VERSION in the top CMakeLists.txt)
// and is raised whenever a change alters how a match plays: a replay is played back only by the
// version that recorded it, since any other may play its inputs differently.
#include <string_view>

namespace app {

std::string_view GameVersion();

}  // namespace app
