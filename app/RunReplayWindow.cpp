#include <cstdio>

#include "app/Startup.h"

namespace app {

int RunReplayWindow(Session&, const ReplayOptions&) {
  std::fputs("paintball replay: watching is not built yet\n", stderr);
  return 2;
}

}  // namespace app
