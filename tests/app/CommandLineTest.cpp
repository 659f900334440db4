#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

app::ParseResult parse(std::vector<const char*> args) {
  args.insert(args.begin(), "paintball");
  return app::parse_command_line(static_cast<int>(args.size()), args.data(), {"SplashScreen", "gameScene"});
}

TEST(CommandLineTest, ExitStatusOfEachKindOfCommandLine) {
  struct Case {
    std::vector<const char*> args;
    std::optional<int> exit_code;
  };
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
      {{"--press", "PauseButton@600", "--press", "Resume@900", "--autopilot"}, std::nullopt},
      {{"--press", "PauseButton"}, 2},
      {{"--press", "@600"}, 2},
      {{"--press", "PauseButton@soon"}, 2},
      {{"simulate", "--mode", "war", "--matches", "8", "--jobs", "4"}, std::nullopt},
      {{"simulate", "--mode", "war", "--matches", "0"}, 2},
      {{"simulate", "--mode", "war", "--jobs", "0"}, 2},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    const app::ParseResult r = parse(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << line << "\n" << r.message;
    if (r.exit_code == 2) {
      EXPECT_TRUE(r.message_is_error) << line;
    }
  }
}

TEST(CommandLineTest, ValuesReachTheOptions) {
  const app::ParseResult r =
      parse({"--headless", "--frames", "10", "--seed", "42", "--data-dir", "/tmp/x", "--scene", "gameScene"});
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.frames, 10u);
  EXPECT_EQ(r.options.seed, 42u);
  EXPECT_EQ(r.options.data_dir, "/tmp/x");
  EXPECT_EQ(r.options.scene, "gameScene");
  EXPECT_TRUE(r.options.scene_given);
  EXPECT_EQ(parse({}).options.scene, "SplashScreen");
  EXPECT_FALSE(parse({}).options.scene_given);
  EXPECT_FALSE(parse({}).options.seed);

  const app::Options w = parse({"--width", "800", "--height", "600", "--bench-frames", "50", "--press",
                                "Resume@12", "--press", "Home@90"})
                             .options;
  EXPECT_EQ(w.width, 800);
  EXPECT_EQ(w.height, 600);
  EXPECT_EQ(w.bench_frames, 50u);
  const std::vector<std::pair<std::string, std::uint64_t>> presses{{"Resume", 12}, {"Home", 90}};
  EXPECT_EQ(w.presses, presses);

  const app::ParseResult batch = parse({"simulate", "--mode", "ffa", "--matches", "12", "--jobs", "3", "--seed", "7"});
  ASSERT_TRUE(batch.simulate);
  EXPECT_EQ(batch.simulate->matches, 12);
  EXPECT_EQ(batch.simulate->jobs, 3);
  EXPECT_EQ(batch.options.seed, 7u);
  EXPECT_EQ(parse({"simulate", "--mode", "ffa"}).simulate->matches, 1);
}

}  // namespace
