#include <gtest/gtest.h>

#include <filesystem>

#include "platform/services/Files.h"
#include "support/TempDir.h"

namespace {

TEST(FilesTest, AtomicWriteReplacesTheFileAndLeavesNoTemporary) {
  test::TempDir dir;
  pb::DesktopFileSystem fs;
  const std::string path = dir.file("nested/folder/save.json");
  std::string error;
  ASSERT_TRUE(fs.write_atomic(path, "old", error)) << error;
  ASSERT_TRUE(fs.write_atomic(path, "new content", error)) << error;
  EXPECT_EQ(test::read_file(path), "new content");
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(FilesTest, FailedWriteKeepsTheOldFileAndSaysWhy) {
  test::TempDir dir;
  pb::DesktopFileSystem fs;
  // The target is a folder that is not empty: the final rename fails after the data was written.
  const std::string path = dir.file("occupied");
  std::filesystem::create_directories(path + "/inside");
  std::string error;
  EXPECT_FALSE(fs.write_atomic(path, "data", error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(FilesTest, ReadRefusesFilesOverTheLimit) {
  test::TempDir dir;
  pb::DesktopFileSystem fs;
  test::write_file(dir.file("big"), std::string(10000, 'x'));
  std::string error;
  EXPECT_FALSE(fs.read_all(dir.file("big"), 5000, error));
  EXPECT_NE(error.find("larger"), std::string::npos);
  EXPECT_EQ(fs.read_all(dir.file("big"), 20000, error)->size(), 10000u);
  EXPECT_FALSE(fs.read_all(dir.file("missing"), 10, error));
}

TEST(FilesTest, PathJoinPutsOneSeparatorBetween) {
  EXPECT_EQ(pb::path_join("/data", "SaveFile.json"), "/data/SaveFile.json");
  EXPECT_EQ(pb::path_join("/data/", "/SaveFile.json"), "/data/SaveFile.json");
}

}  // namespace
