#pragma once
// What every kind of run shares: one world with its engine systems and scenes, the log sinks, the
// seed and the interrupt flag. A run is started once through `Session::start` and shut down by the
// session's destructor, whichever way it ends: log sinks unregister themselves.
#include <cstdint>
#include <memory>
#include <optional>

#include "app/CommandLine.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/PhysicsWorld.h"

namespace pb {
class TerminalLogSink;
class FileLogSink;
}  // namespace pb

namespace app {

/// Fixed frame time of headless, screenshot and benchmark runs (seconds).
inline constexpr double kHeadlessFrameTime = 1.0 / 60.0;

class Session {
 public:
  /// Makes the world with physics, input and navigation and registers every scene.
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  /// Takes the parsed command line: data folder, arena check, log sinks, seed, signal handlers.
  /// Returns the status to exit with when the run cannot start, else nullopt.
  std::optional<int> start(const ParseResult& parsed);

  pb::World world;
  pb::PhysicsWorld physics{world};
  pb::Input input{world};
  pb::NavigationSystem navigation{world, nullptr};
  std::uint64_t seed = 0;

 private:
  std::unique_ptr<pb::TerminalLogSink> terminal_;
  std::unique_ptr<pb::FileLogSink> log_file_;
};

/// True once SIGINT or SIGTERM has arrived.
bool interrupted();

/// The kinds of run; each returns the process's exit status.
int RunSimulation(Session& session, const SimulateOptions& options);
int RunHeadless(Session& session, const Options& options);
int RunWindowed(Session& session, const Options& options);

}  // namespace app
