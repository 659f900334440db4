#pragma once
// The command line of the paintball executable.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct Options {
  std::string data_dir;              // empty: the default persistent data folder
  std::optional<std::uint64_t> seed; // none: seeded from the clock
  bool headless = false;
  std::string scene = "SplashScreen";
  bool scene_given = false;          // --scene was on the command line
  std::optional<std::uint64_t> frames;  // none: run until the game quits
  int width = 1280;                  // window size in points
  int height = 720;
  std::string screenshot;            // PNG of the last frame (--frames N), then exit
  std::optional<std::uint64_t> bench_frames;  // measure this many frames of play, then exit
  bool autopilot = false;            // the player plays itself (screenshots, benchmarks)
  bool verbose = false;              // every log line on the terminal, not only warnings and errors
  std::string script;                // UI script to run against the game; empty for none
  bool real_frames = false;          // a script in a window steps frames of their real length
  std::string front_end = "kit";     // launch screen and main menu: "game" or "kit"
};

/// `paintball simulate`: one whole match with no window, the player driven by an autopilot.
struct SimulateOptions {
  std::string mode = "ffa";  // "ffa" or "war"
  int weapon = 0;            // weapon 0..3 of the weapon selection
  bool json = false;
  std::string difficulty = "Normal";  // the bots' level: "Novice", "Easy", "Normal", "Hard" or "Expert"
  std::string arena = "paint_yard";   // an arena file under assets/arenas, without ".json"
  /// With a value: play this many seeded matches per mode, arena and difficulty and print the
  /// balance table instead of one match (`--sweep N`).
  std::optional<int> sweep;
  /// The sweep's first seed (`--seed` with `--sweep`): each cell plays seeds from it upward.
  std::uint64_t sweep_first_seed = 1;
  /// Which of --mode, --difficulty and --arena were given: a sweep plays only those cells.
  bool mode_given = false;
  bool difficulty_given = false;
  bool arena_given = false;
  /// Matches to play, seeds from the run's seed upward; 1 is the single match of plain simulate.
  int matches = 1;
  /// Matches played at once, each on a worker thread of its own.
  int jobs = 1;
  /// Where to record the match (a file), or the matches of --matches (a folder); empty for none.
  std::string record;
};

/// `paintball replay FILE`: watch a recorded match in the window, or check it (--verify).
struct ReplayOptions {
  std::string file;
  bool verify = false;
  /// A picture of one moment instead of watching: written here, `at` seconds into the match,
  /// through combatant `view` (0 the player, 1 on the bots, -1 the free camera).
  std::string screenshot;
  double at = 0.0;
  int view = 0;
};

struct ParseResult {
  /// Set when the program should stop now with this status (help, version, or a bad command line).
  std::optional<int> exit_code;
  /// What to print before stopping: to stdout for help and version, to stderr for errors.
  std::string message;
  bool message_is_error = false;
  Options options;
  /// Set for `paintball simulate`.
  std::optional<SimulateOptions> simulate;
  /// Set for `paintball replay`.
  std::optional<ReplayOptions> replay;
};

/// "paintball <version> (commit <commit>)": the commit the build was made from, "unknown" when
/// it was built outside git.
std::string version_text();

/// Parses argv. `scene_names` are the scenes --scene accepts.
ParseResult parse_command_line(int argc, const char* const* argv,
                               const std::vector<std::string>& scene_names);

}  // namespace app
