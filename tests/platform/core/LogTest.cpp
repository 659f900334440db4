#include <gtest/gtest.h>

#include "platform/core/Log.h"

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

}  // namespace
