#pragma once
// What every kind of run shares: one world with its engine systems and scenes, the log sinks, the
// seed and the interrupt flag. A run is started once through `Session::start` and shut down by the
// session's destructor, whichever way it ends: log sinks unregister themselves.
#include <cstdint>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "app/CommandLine.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/services/Advertising.h"
#include "platform/services/DesktopDialogs.h"
#include "platform/services/NativeServices.h"
#include "platform/services/Notifications.h"
#include "platform/services/ScreenFade.h"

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
  /// Hands this world the desktop services (advertising, dialogs, fade, store rating,
  /// notifications), drawn in it, for runs that show the game's screens; other worlds on the
  /// thread keep the stand-ins. The destructor takes them out again.
  void install_desktop_services();

  pb::World world;
  pb::PhysicsWorld physics{world};
  pb::Input input{world};
  pb::NavigationSystem navigation{world, nullptr};
  std::uint64_t seed = 0;
  pb::DesktopAdvertising advertising;
  pb::DesktopDialogs dialogs{world};
  pb::DesktopScreenFade fade{world};
  pb::DesktopStoreRating store_rating{&world};
  std::unique_ptr<pb::DesktopNotifications> notifications;  // made with the data folder

 private:
  bool services_installed_ = false;
  std::unique_ptr<pb::TerminalLogSink> terminal_;
  std::unique_ptr<pb::FileLogSink> log_file_;
};

/// The names of the game's scenes, for the command line (no session needed).
std::vector<std::string> SceneNames();

/// Replaces this process by `paintball-desktop` from the same folder with the same arguments;
/// returns (with a message on stderr) only when that fails.
int RunDesktopExecutable(char** argv);

/// True once SIGINT or SIGTERM has arrived.
bool interrupted();

/// The kinds of run; each returns the process's exit status.
int RunSimulation(Session& session, const SimulateOptions& options);
int RunHeadless(Session& session, const Options& options);
int RunWindowed(Session& session, const Options& options);
/// `paintball replay --verify FILE`; and `paintball replay FILE`, the match in the window.
int RunReplayCheck(Session& session, const ReplayOptions& options);
int RunReplayWindow(Session& session, const ReplayOptions& options);

class ScriptRunner;
/// Loads --script into `runner` (nothing without one); false with the message printed.
bool LoadScriptOption(Session& session, const Options& options, std::optional<ScriptRunner>& runner,
                      std::function<bool(std::string_view)> press_key,
                      std::function<bool(const std::string&, std::string&)> screenshot);
/// After the loop: the status of a run with a script (0 passed, 1 failed, with the reason
/// printed), or `status` unchanged without one.
int FinishScript(std::optional<ScriptRunner>& runner, int status);

}  // namespace app
