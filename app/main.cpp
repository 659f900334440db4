// paintball: reads the command line and hands over to the kind of run it asks for.
#include <cstdio>

#include "app/CommandLine.h"
#include "app/Startup.h"

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
  static  // kept for the page's frames, as the session below
#endif
  const app::ParseResult parsed = app::parse_command_line(argc, argv, app::SceneNames());
  if (parsed.exit_code) {
    std::fputs(parsed.message.c_str(), parsed.message_is_error ? stderr : stdout);
    return *parsed.exit_code;
  }
#ifdef PB_SIMULATOR_ONLY
  // This executable has no window, renderer or sound device: paintball-desktop has them.
  const bool check = parsed.replay && parsed.replay->verify;
  if (!parsed.simulate && !check) return app::RunDesktopExecutable(argv);
  app::Session session;
  if (const auto status = session.start(parsed)) return *status;
  if (check) return app::RunReplayCheck(session, *parsed.replay);
  return app::RunSimulation(session, *parsed.simulate);
#else
#ifdef __EMSCRIPTEN__
  // A page's frames run after main has returned to the browser: the session outlives it.
  static app::Session session;
#else
  app::Session session;
#endif
  if (const auto status = session.start(parsed)) return *status;
  const app::Options& options = parsed.options;

  if (parsed.simulate) return app::RunSimulation(session, *parsed.simulate);
  if (parsed.replay)
    return parsed.replay->verify ? app::RunReplayCheck(session, *parsed.replay)
                                 : app::RunReplayWindow(session, *parsed.replay);
  if (options.headless) return app::RunHeadless(session, options);
  return app::RunWindowed(session, options);
#endif
}
