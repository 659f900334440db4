/*
 * Turns argv into a ParseResult and leaves printing and exiting to the caller. The options are
 * declared first, bound to locals or to result.options and guarded by validators, so a refused
 * value surfaces from cli.parse and becomes exit code 2. Once parsing succeeds, a second pass
 * copies over the locals whose options were really given, checks that simulate has --mode or
 * --sweep, and fills simulate or replay. A plain run without a subcommand leaves both of those
 * empty.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "app/BuildInfo.h"

namespace app {
namespace {

// Most frames a run may ask for: about 190 days at 60 frames a second.
constexpr std::uint64_t kMaxFrames = 1'000'000'000;

// A whole number from `low` to `high`, in decimal digits only; the message says so in words.
CLI::Validator whole_number(std::uint64_t low, std::uint64_t high) {
  const std::string expected =
      "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high);
  // Captures by value, since the validator is used after this function has returned. To CLI11 an
  // empty result means the text is accepted; anything else is the error.
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        std::uint64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        // "12x" parses as 12 but leaves ptr short of end, and 18446744073709551616 sets ec because
        // it is one more than 64 bits hold. "-1" and "+5" fail the digits test.
        if (!digits || ec != std::errc() || ptr != end || value < low || value > high)
          return expected + ", got '" + text + "'";
        return {};
      },
      "N");
}

// Empty texts are refused: an empty --data-dir would otherwise mean the default folder.
const CLI::Validator kNotEmpty(
    [](std::string& text) -> std::string { return text.empty() ? "expected a text, got an empty one" : ""; },
    "TEXT");

}  // namespace

std::string version_text() { return std::string("paintball ") + PB_VERSION + " (commit " + PB_COMMIT + ")"; }

// On an early return exit_code is set and simulate and replay are still empty, but options may be
// partly filled, so look at exit_code first.
ParseResult parse_command_line(int argc, const char* const* argv,
                               const std::vector<std::string>& scene_names) {
  ParseResult result;
  Options& o = result.options;

  CLI::App cli{"Paintball Arena: a 3D paintball arena shooter against six bots.", "paintball"};
  cli.set_version_flag("--version", version_text());
  cli.add_option("--data-dir", o.data_dir,
                 "Folder for the save file and settings (default: $XDG_DATA_HOME/paintball-arena "
                 "or ~/.local/share/paintball-arena)")
      ->check(kNotEmpty);
  // CLI11 writes the number into this plain local; the option pointer kept beside it later tells
  // --seed 0 from no --seed at all.
  std::uint64_t seed = 0;
  const CLI::Validator any_seed = whole_number(0, std::numeric_limits<std::uint64_t>::max());
  auto* seed_opt =
      cli.add_option("--seed", seed, "Seed of the random generator; same seed, same match")->check(any_seed);
  cli.add_flag("--verbose", o.verbose, "Show every log line on the terminal, not only warnings and errors");
  cli.add_flag("--headless", o.headless,
               "No window and no audio device; fixed 1/60 s frames as fast as the CPU allows");
  std::string scene_list;
  for (const auto& n : scene_names) scene_list += (scene_list.empty() ? "" : ", ") + n;
  cli.add_option("--scene", o.scene, "Scene to start in (" + scene_list + ")")
      ->check(CLI::IsMember(scene_names));
  std::uint64_t frames = 0;
  auto* frames_opt =
      cli.add_option("--frames", frames, "Stop after this many frames")->check(whole_number(1, kMaxFrames));
  cli.add_option("--width", o.width, "Window width (default 1280)")->check(whole_number(320, 16384));
  cli.add_option("--height", o.height, "Window height (default 720)")->check(whole_number(200, 16384));
  auto* screenshot_opt =
      cli.add_option("--screenshot", o.screenshot,
                     "Write frame N (--frames N) to this PNG file and exit; frames then step by a "
                     "fixed 1/60 s, so the same seed gives the same picture")
          ->check(kNotEmpty);
  std::uint64_t bench = 0;
  auto* bench_opt = cli.add_option("--bench-frames", bench,
                                   "Draw this many frames of play as fast as possible, then print "
                                   "frame-time percentiles and CPU time per frame")
                        ->check(whole_number(1, kMaxFrames));
  cli.add_flag("--autopilot", o.autopilot,
               "With a window: the player is driven by the autopilot instead of the devices");
  cli.add_option("--script", o.script,
                 "Run the UI script FILE against the game (clicks, keys, waits, checks, "
                 "screenshots) and exit 0 when every step passed, 1 naming the first that failed")
      ->check(kNotEmpty)
      ->check(CLI::ExistingFile);
  cli.add_flag("--real-frames", o.real_frames,
               "With --script in a window: frames take their real time, as in play (a script otherwise "
               "steps fixed 1/60 s frames)");
  cli.add_option("--front-end", o.front_end, "Which launch screen and main menu to show: game or kit")
      ->check(CLI::IsMember({"game", "kit"}));
  screenshot_opt->needs(frames_opt);
  // Given a name, excludes looks it up among the options added so far and throws when it is
  // absent, so --headless has to be declared above.
  screenshot_opt->excludes("--headless");
  bench_opt->excludes("--headless");

  SimulateOptions sim;
  CLI::App* simulate = cli.add_subcommand(
      "simulate", "Play one whole match with no window, as fast as the CPU allows, and print a summary");
  auto* mode_opt =
      simulate->add_option("--mode", sim.mode, "Match mode")->check(CLI::IsMember({"ffa", "war"}));
  simulate->add_option("--weapon", sim.weapon, "The player's gun, 0 to 3")->check(whole_number(0, 3));
  simulate->add_flag("--json", sim.json, "Print the summary (or the sweep's table) as JSON");
  simulate->add_option("--difficulty", sim.difficulty, "The bots' level")
      ->check(CLI::IsMember({"Novice", "Easy", "Normal", "Hard", "Expert"}));
  simulate->add_option("--arena", sim.arena, "Arena: a file name under assets/arenas without .json")
      ->check([](const std::string& v) {
        // The cast matters: isalnum is undefined for a negative char, which bytes above 127 are
        // where char is signed. Dots and slashes are refused, so "../x" fails at its first
        // character and a name can't carry a path.
        for (char c : v)
          if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            return std::string("an arena name holds only letters, digits, '_' and '-'");
        // The loop lets an empty name through, so it is caught here with the overlong ones.
        return v.empty() || v.size() > 64 ? std::string("an arena name has 1 to 64 characters")
                                          : std::string();
      });
  int sweep = 0;
  auto* sweep_opt = simulate->add_option(
      "--sweep", sweep,
      "Play N seeded matches per mode, arena and difficulty and print the balance table "
      "(only the mode, level and arena given, when --mode, --difficulty or --arena is)");
  sweep_opt->check(CLI::Range(1, 100000));
  simulate->add_option("--matches", sim.matches,
                       "Play this many matches, seeds from --seed upward; one summary each, in seed order")
      ->check(CLI::Range(1, 1000000));
  simulate->add_option("--jobs", sim.jobs,
                       "Matches played at once (--matches, --sweep), on that many threads (default 1)")
      ->check(CLI::Range(1, 1024));
  // The world options apply to the simulation as well.
  simulate->add_option("--seed", seed, "Seed of the random generator")->check(any_seed);
  // Bound to the same field as the top-level option, so --data-dir may stand before or after the
  // subcommand's name.
  simulate->add_option("--data-dir", o.data_dir, "Folder for the save file")->check(kNotEmpty);
  simulate->add_flag("--verbose", o.verbose, "Show every log line on the terminal");
  simulate->add_option("--record", sim.record,
                       "Record the match to this file (with --matches: into this folder, one file a match)")
      ->check(kNotEmpty)
      ->excludes(sweep_opt);

  ReplayOptions rep;
  CLI::App* replay = cli.add_subcommand("replay", "Watch a recorded match in the window, or check it with --verify");
  replay->add_option("file", rep.file, "The replay file")->required()->check(kNotEmpty);
  replay->add_flag("--verify", rep.verify,
                   "Play the match again with no window: exit 0 when it ends as recorded, 1 when it "
                   "diverges (naming the first frame that does), 2 when the file cannot be read");
  replay->add_option("--screenshot", rep.screenshot,
                     "Write a picture of one moment (--at, --view) to this PNG file instead of watching")
      ->check(kNotEmpty)
      ->excludes("--verify");
  replay->add_option("--at", rep.at, "With --screenshot: seconds into the match")->check(CLI::Range(0.0, 1e6));
  replay->add_option("--view", rep.view, "With --screenshot: 0 the player, 1 on the bots, -1 the free camera")
      ->check(CLI::Range(-1, 64));
  replay->add_option("--data-dir", o.data_dir, "Folder for the save file and settings")->check(kNotEmpty);
  replay->add_flag("--verbose", o.verbose, "Show every log line on the terminal");

  // Help and version requests arrive as exceptions derived from ParseError, so their handlers have
  // to come before the general one; otherwise --help would end with code 2.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    result.exit_code = 0;
    result.message = cli.help();
    return result;
  } catch (const CLI::CallForVersion&) {
    result.exit_code = 0;
    result.message = version_text() + "\n";
    return result;
  } catch (const CLI::ParseError& e) {
    result.exit_code = 2;
    result.message_is_error = true;
    result.message = std::string("paintball: ") + e.what() + "\nRun 'paintball --help' for the options.\n";
    return result;
  }
  // seed_opt covers only a --seed before the subcommand; one after simulate belongs to that
  // subcommand's own option and is asked for separately. With neither, o.seed stays empty.
  if (*seed_opt || (simulate->parsed() && simulate->count("--seed"))) o.seed = seed;
  if (*frames_opt) o.frames = frames;
  if (*bench_opt) o.bench_frames = bench;
  // The scene has a default, so its text alone can't tell --scene SplashScreen from no option.
  o.scene_given = cli.count("--scene") > 0;
  if (simulate->parsed() && *sweep_opt) {
    sim.sweep = sweep;
    // Relies on o.seed being set above: --sweep 20 --seed 7 gives 20 matches a cell from seed 7,
    // and without --seed the first seed stays 1.
    if (o.seed) sim.sweep_first_seed = *o.seed;
  }
  // The option itself can't be marked required, since --sweep N is valid without a mode.
  if (simulate->parsed() && !*sweep_opt && !*mode_opt) {
    result.exit_code = 2;
    result.message_is_error = true;
    result.message = "paintball: simulate: --mode is required (or --sweep N)\nRun 'paintball --help' for the options.\n";
    return result;
  }
  if (simulate->parsed()) {
    // The defaults are valid choices too, so only the counts show what was asked for: --sweep 10
    // --mode ffa sets mode_given although the text equals the default. Set before sim is copied
    // into the result.
    sim.mode_given = mode_opt->count() > 0;
    sim.difficulty_given = simulate->count("--difficulty") > 0;
    sim.arena_given = simulate->count("--arena") > 0;
    o.headless = true;
    result.simulate = sim;
  }
  if (replay->parsed()) {
    // Assigned rather than combined, so it replaces a --headless given before the subcommand:
    // --verify alone decides whether a replay has a window.
    o.headless = rep.verify;
    result.replay = rep;
  }
  return result;
}

}  // namespace app
