// The hand-off from `paintball` to `paintball-desktop`: every run but the simulator's needs the
// window, the renderer or a sound device, whose libraries (SDL and its mixer, OpenGL, and theirs,
// some seventy shared objects) take longer to load than a whole simulator start-up. `paintball`
// links none of them and hands such runs, with the same command line, to the executable beside it
// that has them.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/Startup.h"

namespace app {

int RunDesktopExecutable(char** argv) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    std::fprintf(stderr, "paintball: cannot find its own executable: %s\n", ec.message().c_str());
    return 1;
  }
  const std::string desktop = (self.parent_path() / "paintball-desktop").string();
  ::execv(desktop.c_str(), argv);
  std::fprintf(stderr, "paintball: cannot start %s: %s\n", desktop.c_str(), std::strerror(errno));
  return 1;
}

}  // namespace app
