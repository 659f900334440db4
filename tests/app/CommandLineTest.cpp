/*
 * Checks the command-line parser by what it returns: an exit status, a message and the parsed
 * options. Each test hands argument lists to parse(), which completes them as a real argv and
 * supplies a fixed pair of scene names. Two tables cover accepted and refused lines, and the
 * remaining tests look at the version text and at the values that land in the options.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/CommandLine.h"

namespace {

app::ParseResult parse(std::vector<const char*> args) {
  // The program name takes argv[0], so rows list only what a user would type. args is a copy, and
  // data() is read after the insert because inserting can move the storage.
  args.insert(args.begin(), "paintball");
  // These two names are the whole scene list here, which is why "gameScene" is accepted and
  // "Nowhere" is refused.
  return app::parse_command_line(static_cast<int>(args.size()), args.data(), {"SplashScreen", "gameScene"});
}

TEST(CommandLineTest, ExitStatusOfEachKindOfCommandLine) {
  struct Case {
    std::vector<const char*> args;
    // Empty means the parser asks for no exit and the run goes on; 0 is a request answered by its
    // message, 2 a refused line.
    std::optional<int> exit_code;
  };
  // Many refusals sit one step from an accepted row, so they pin a single rule: --screenshot
  // passes with --frames 400, gets 2 without a frame count, and gets 2 again once --headless is
  // added.
  const Case cases[] = {
      {{}, std::nullopt},
      {{"--headless", "--frames", "10", "--seed", "42", "--data-dir", "/tmp/x"}, std::nullopt},
      {{"--help"}, 0},
      {{"--version"}, 0},
      {{"--bogus"}, 2},
      {{"--frames", "0"}, 2},
      {{"--frames", "ten"}, 2},
      {{"--seed", "-3"}, 2},
      {{"--scene", "Nowhere"}, 2},
      {{"--data-dir"}, 2},
      {{"stray"}, 2},
      {{"--frames", "400", "--screenshot", "out.png", "--width", "1600", "--height", "900"}, std::nullopt},
      {{"--screenshot", "out.png"}, 2},  // which frame?
      {{"--headless", "--frames", "5", "--screenshot", "out.png"}, 2},
      {{"--headless", "--bench-frames", "100"}, 2},
      {{"--width", "100"}, 2},
      {{"--script", PB_TEST_DATA_DIR "/scripts/pause.txt", "--headless"}, std::nullopt},
      {{"--script", "/no/such/script.txt"}, 2},
      {{"--front-end", "kit"}, std::nullopt},
      {{"--front-end", "other"}, 2},
      {{"simulate", "--mode", "war", "--difficulty", "Hard", "--arena", "maze"}, std::nullopt},
      {{"simulate", "--difficulty", "Hard"}, 2},  // which mode?
      {{"simulate", "--mode", "ffa", "--difficulty", "hard"}, 2},
      {{"simulate", "--mode", "ffa", "--arena", "../../etc/passwd"}, 2},
      {{"simulate", "--sweep", "4", "--jobs", "3", "--json"}, std::nullopt},
      {{"simulate", "--sweep", "0"}, 2},
      {{"simulate", "--mode", "war", "--matches", "8", "--jobs", "4"}, std::nullopt},
      {{"simulate", "--mode", "war", "--matches", "0"}, 2},
      {{"simulate", "--mode", "war", "--jobs", "0"}, 2},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    const app::ParseResult r = parse(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << line << "\n" << r.message;
    // A refusal must also be flagged as an error, not just carry the status.
    if (r.exit_code == 2) {
      EXPECT_TRUE(r.message_is_error) << line;
    }
  }
}

// "paintball 1.2.3 (commit 0123456789ab)\n", or "(commit unknown)" outside git.
bool is_version_line(const std::string& line) {
  const std::string head = "paintball ", mid = " (commit ", tail = ")\n";
  if (!line.starts_with(head) || !line.ends_with(tail)) return false;
  const std::size_t at = line.find(mid);
  if (at == std::string::npos) return false;
  const std::string version = line.substr(head.size(), at - head.size());
  // For "paintball 1.2.3 (commit unknown)\n", 33 characters long, mid is found at 15: the version
  // is the 5 characters from 10, and the commit the 33 - 2 - 15 - 9 = 7 characters from 24.
  const std::string commit = line.substr(at + mid.size(), line.size() - tail.size() - at - mid.size());
  int dots = 0;
  // True while the current number has at least one digit. A dot needs it and clears it, so "1..3"
  // fails at its second dot and a version ending in a dot fails after the loop.
  bool digit_before = false;
  for (char c : version) {
    if (c == '.') {
      if (!digit_before) return false;
      ++dots;
      digit_before = false;
    } else if (c >= '0' && c <= '9') {
      digit_before = true;
    } else {
      return false;
    }
  }
  if (dots != 2 || !digit_before) return false;
  if (commit == "unknown") return true;
  // Exactly twelve lowercase hex digits: "12345" is too short, and "ABCDEF012345" has the length
  // but the wrong case.
  return commit.size() == 12 &&
         std::all_of(commit.begin(), commit.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

TEST(CommandLineTest, VersionNamesTheVersionAndTheCommit) {
  const app::ParseResult r = parse({"--version"});
  EXPECT_TRUE(is_version_line(r.message)) << r.message;
  // Tries the checker itself on near misses; one that accepted everything would let the check
  // above pass for any message.
  for (const char* bad : {"paintball 1.2 (commit unknown)\n", "paintball 1.2.3 (commit 12345)\n",
                          "paintball 1..3 (commit unknown)\n", "paintball 1.2.3 (commit ABCDEF012345)\n"})
    EXPECT_FALSE(is_version_line(bad)) << bad;
}

TEST(CommandLineTest, RefusalsSayWhatIsExpectedInPlainWords) {
  struct Case {
    std::vector<const char*> args;
    const char* message;  // a fragment of the error
  };
  // The numbers sit just past a limit or would wrap into range. 18446744073709551616 is 2^64, one
  // above the largest seed, and 4294967616 is 2^32 + 320, which cut to 32 bits would become 320,
  // the smallest width allowed.
  const Case cases[] = {
      {{"--seed", "18446744073709551616"}, "--seed: expected a whole number from 0 to 18446744073709551615, got '18446744073709551616'"},
      {{"--seed", "1e3"}, "--seed: expected a whole number from 0 to 18446744073709551615"},
      {{"--seed", "+4"}, "--seed: expected a whole number"},
      {{"--seed", ""}, "--seed: expected a whole number"},
      {{"--frames", "18446744073709551616"}, "--frames: expected a whole number from 1 to 1000000000"},
      {{"--frames", "abc"}, "--frames: expected a whole number from 1 to 1000000000, got 'abc'"},
      {{"--frames", "0"}, "--frames: expected a whole number from 1"},
      {{"--bench-frames", "99999999999"}, "--bench-frames: expected a whole number from 1 to 1000000000"},
      {{"--width", "4294967616"}, "--width: expected a whole number from 320 to 16384"},
      {{"--data-dir", ""}, "--data-dir: expected a text, got an empty one"},
      {{"--script", ""}, "--script: expected a text, got an empty one"},
      {{"--frames", "5", "--screenshot", ""}, "--screenshot: expected a text, got an empty one"},
      {{"simulate", "--mode", "ffa", "--data-dir", ""}, "--data-dir: expected a text, got an empty one"},
      {{"simulate", "--mode", "ffa", "--weapon", "4"}, "--weapon: expected a whole number from 0 to 3, got '4'"},
      {{"simulate", "--mode", "ffa", "--seed", "-1"}, "--seed: expected a whole number"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    const app::ParseResult r = parse(c.args);
    EXPECT_EQ(r.exit_code, 2) << line;
    EXPECT_NE(r.message.find(c.message), std::string::npos) << line << "\n" << r.message;
    // The largest double written out in full has 309 digits, so a message quoting a range with
    // such bounds would pass 400 characters.
    EXPECT_LT(r.message.size(), 400u) << "no 309-digit bounds: " << r.message;
  }
  // The accepted ends of the seed range: the largest 64-bit value, one below the refused row
  // above, and 0, which --frames does not take.
  EXPECT_EQ(parse({"--seed", "18446744073709551615"}).options.seed, 18446744073709551615u);
  EXPECT_EQ(parse({"simulate", "--mode", "war", "--seed", "0"}).options.seed, 0u);
}

TEST(CommandLineTest, ValuesReachTheOptions) {
  const app::ParseResult r =
      parse({"--headless", "--frames", "10", "--seed", "42", "--data-dir", "/tmp/x", "--scene", "gameScene"});
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.frames, 10u);
  EXPECT_EQ(r.options.seed, 42u);
  EXPECT_EQ(r.options.data_dir, "/tmp/x");
  EXPECT_EQ(r.options.scene, "gameScene");
  // scene holds a name either way, so this flag is what tells a scene asked for from the default
  // one.
  EXPECT_TRUE(r.options.scene_given);
  EXPECT_EQ(parse({}).options.scene, "SplashScreen");
  EXPECT_FALSE(parse({}).options.scene_given);
  EXPECT_FALSE(parse({}).options.seed);
  EXPECT_FALSE(parse({}).options.verbose);
  EXPECT_TRUE(parse({"--verbose"}).options.verbose);
  EXPECT_TRUE(parse({"simulate", "--mode", "ffa", "--verbose"}).options.verbose);

  const app::Options w = parse({"--width", "800", "--height", "600", "--bench-frames", "50", "--front-end", "kit"})
                             .options;
  EXPECT_EQ(w.width, 800);
  EXPECT_EQ(w.height, 600);
  EXPECT_EQ(w.bench_frames, 50u);
  EXPECT_EQ(w.front_end, "kit");
  EXPECT_EQ(parse({}).options.front_end, "kit");

  const app::ParseResult batch = parse({"simulate", "--mode", "ffa", "--matches", "12", "--jobs", "3", "--seed", "7"});
  // Stops the test here if the subcommand was not recognised, since the next lines read through
  // simulate.
  ASSERT_TRUE(batch.simulate);
  EXPECT_EQ(batch.simulate->matches, 12);
  EXPECT_EQ(batch.simulate->jobs, 3);
  EXPECT_EQ(batch.options.seed, 7u);
  EXPECT_EQ(parse({"simulate", "--mode", "ffa"}).simulate->matches, 1);
}

}  // namespace
