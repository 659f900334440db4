// `paintball replay --verify FILE`: the recorded match played again with no window and compared
// with the record. Exit 0 when it ends as recorded, 1 when it diverges, 2 when it cannot be read.
#include <cstdio>
#include <string>

#include "app/ReplayPlayer.h"
#include "app/Startup.h"

namespace app {

int RunReplayCheck(Session&, const ReplayOptions& options) {
  Replay replay;
  if (std::string error; !LoadReplayForPlay(options.file, replay, error)) {
    std::fprintf(stderr, "paintball replay: %s\n", error.c_str());
    return 2;
  }
  const VerifyOutcome outcome = VerifyReplay(replay);
  std::fprintf(outcome.status == 0 ? stdout : stderr, "paintball replay: %s: %s\n", options.file.c_str(),
               outcome.message.c_str());
  return outcome.status;
}

}  // namespace app
