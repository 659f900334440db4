/*
 * Follows log lines from the call to where they end up: a capture in memory, a file on disk or the
 * terminal. Colour tags stay raw in captures and files, and are turned into escape codes or
 * dropped by a separate rendering step. The file tests depend on the sink's lifetime, since
 * opening it moves the old file aside and closing it writes out what is left. The last test
 * redirects standard error for one scope and checks both sides of it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace {

TEST(LogTest, ColourTagsBecomeTerminalColoursOrVanish) {
  const std::string line = "Loading Game :<color=Green> Successful</color>";
  EXPECT_EQ(pb::log::render_rich_text(line, false), "Loading Game : Successful");
  EXPECT_EQ(pb::log::render_rich_text(line, true), "Loading Game :\x1b[32m Successful\x1b[0m");
  EXPECT_EQ(pb::log::render_rich_text("a < b <i>", false), "a < b <i>") << "other text stays";
}

TEST(LogTest, CaptureKeepsRawTextAndLevel) {
  pb::LogCapture capture;
  pb::log::warning("<color=Red>Changes Detected</color>");
  ASSERT_EQ(capture.entries().size(), 1u);
  EXPECT_EQ(capture.entries()[0].level, pb::LogLevel::Warning);
  EXPECT_EQ(capture.entries()[0].text, "<color=Red>Changes Detected</color>");
}

// Reads the file until `fragment` appears or a few seconds pass.
bool appears_in(const std::string& path, const std::string& fragment) {
  // 100 tries 50 ms apart give the writer about 5 s.
  for (int i = 0; i < 100; ++i) {
    if (test::read_file(path).find(fragment) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(LogTest, TheFileKeepsTheLastSessionAndReachesDiskWhileTheGameRuns) {
  test::TempDir dir;
  const std::string path = dir.file("paintball.log");
  test::write_file(path, "last session\n");
  {
    pb::FileLogSink sink(path);
    ASSERT_TRUE(sink.is_open()) << sink.error();
    EXPECT_EQ(sink.error(), "");
    // Opening the sink has already moved the earlier content to ".1", before a line is written.
    EXPECT_EQ(test::read_file(path + ".1"), "last session\n");
    sink.write(pb::LogLevel::Warning, "<color=Red>Changes Detected</color>");
    // Read straight after write() with no waiting, so a warning must be on disk by the time the
    // call returns. The info line below may lag and is polled for.
    EXPECT_EQ(test::read_file(path), "warning: <color=Red>Changes Detected</color>\n") << "warnings at once";
    sink.write(pb::LogLevel::Info, "Paintball hit WallNorth");
    EXPECT_TRUE(appears_in(path, "Paintball hit WallNorth")) << "other lines within a second or so";
    // Nothing waits for this line: it is the sink's destructor at the end of the block that must
    // bring it to disk.
    sink.write(pb::LogLevel::Info, "last line");
  }
  EXPECT_NE(test::read_file(path).find("last line\n"), std::string::npos) << "everything at the end";
  {
    pb::FileLogSink again(path);
    // The second opening replaces "last session" in ".1" with the session just closed.
    EXPECT_NE(test::read_file(path + ".1").find("last line"), std::string::npos) << "one generation kept";
  }
  pb::FileLogSink nowhere(dir.file("missing/folder/paintball.log"));
  EXPECT_FALSE(nowhere.is_open());
  EXPECT_NE(nowhere.error().find("cannot open " + dir.file("missing/folder/paintball.log")), std::string::npos)
      << nowhere.error();
  nowhere.write(pb::LogLevel::Error, "goes nowhere, harmlessly");
}

TEST(LogTest, TheTerminalShowsOnlyLinesAtOrAboveItsLevel) {
  pb::TerminalLogSink quiet(pb::LogLevel::Warning);
  testing::internal::CaptureStderr();
  quiet.write(pb::LogLevel::Info, "Paintball hit WallNorth");
  quiet.write(pb::LogLevel::Error, "Could not write the save file");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: Could not write the save file\n");
}

// What a library prints to the standard error stream meanwhile reaches the log, line by line,
// and not the terminal; once it ends the terminal gets its lines again.
TEST(LogTest, LibraryOutputGoesToTheLogInsteadOfTheTerminal) {
  // Order matters: gtest's capture stands in for the terminal and must be in place before the
  // redirection, which gives standard error back to it when its scope ends.
  testing::internal::CaptureStderr();
  pb::LogCapture log;
  {
    const pb::LibraryOutputToLog quiet("Sound library");
    std::fputs("ALSA lib pcm.c:2666: Unknown PCM default\n", stderr);
    // 8 bytes for "no card" with its line break and 13 for "last, unended" make 21. A raw write
    // bypasses stdio, so the redirection has to work on the descriptor itself.
    ASSERT_EQ(::write(STDERR_FILENO, "no card\nlast, unended", 21), 21);  // as a C library writes
  }
  std::fputs("after\n", stderr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "after\n");
  // The unended text has no line break to complete it, so it becomes an entry of its own when the
  // redirection ends.
  EXPECT_EQ(log.texts(), (std::vector<std::string>{"Sound library: ALSA lib pcm.c:2666: Unknown PCM default",
                                                   "Sound library: no card", "Sound library: last, unended"}));
  for (const pb::LogEntry& e : log.entries()) EXPECT_EQ(e.level, pb::LogLevel::Info);
}

}  // namespace
