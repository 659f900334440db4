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
  if (const auto status = session.start(parsed)) return *status;
  const app::Options& options = parsed.options;

  if (parsed.simulate) return app::RunSimulation(session, *parsed.simulate);
  if (options.headless) return app::RunHeadless(session, options);
  return app::RunWindowed(session, options);
}
