// paintball: reads the command line and hands over to the kind of run it asks for.
#include <cstdio>

#include "app/CommandLine.h"
#include "app/Startup.h"

int main(int argc, char** argv) {
  app::Session session;
  const app::ParseResult parsed = app::parse_command_line(argc, argv, session.world.scene_names());
  if (parsed.exit_code) {
    std::fputs(parsed.message.c_str(), parsed.message_is_error ? stderr : stdout);
    return *parsed.exit_code;
  }
  app::Options options = parsed.options;
  // Until the front-end screens exist, a window opens straight onto a match.
  if (!parsed.simulate && !options.headless && !options.scene_given)
    options.scene = session.world.has_scene("gameScene") ? "gameScene" : "TargetRange";

  app::ParseResult started = parsed;
  started.options = options;
  if (const auto status = session.start(started)) return *status;

  if (parsed.simulate) return app::RunSimulation(session, *parsed.simulate);
  if (options.headless) return app::RunHeadless(session, options);
  return app::RunWindowed(session, options);
}
