#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "platform/services/Files.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

// The names in a folder, sorted.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FilesTest, AtomicWriteReplacesTheFileAndLeavesNoTemporary) {
  test::TempDir dir;
  pb::DesktopFileSystem fs;
  const std::string path = dir.file("nested/folder/save.json");
  std::string error;
  ASSERT_TRUE(fs.write_atomic(path, "old", error)) << error;
  ASSERT_TRUE(fs.write_atomic(path, "new content", error)) << error;
  EXPECT_EQ(test::read_file(path), "new content");
  EXPECT_EQ(names_in(dir.file("nested/folder")), std::vector<std::string>{"save.json"});
}

// Writers saving one file at once (threads here, processes alike) each write a temporary file
// of their own: every save succeeds and the file holds one whole save, never a mix.
TEST(FilesTest, WritersSavingTheSameFileAtOnceDoNotMeet) {
  test::TempDir dir;
  const std::string path = dir.file("SaveFile.json");
  constexpr int kWriters = 4, kSaves = 40;
  std::atomic<int> failures{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      pb::DesktopFileSystem fs;
      const std::string content(2000 + w, static_cast<char>('a' + w));
      for (int i = 0; i < kSaves; ++i)
        if (std::string error; !fs.write_atomic(path, content, error)) ++failures;
    });
  for (std::thread& t : writers) t.join();
  EXPECT_EQ(failures, 0);
  const std::string saved = test::read_file(path);
  ASSERT_GE(saved.size(), 2000u);
  EXPECT_EQ(saved, std::string(saved.size(), saved[0])) << "one writer's save, whole";
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"SaveFile.json"});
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
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"occupied"}) << "the temporary file is gone";
  EXPECT_EQ(error.rfind("cannot rename " + path + ".tmp-", 0), 0u) << error;
  EXPECT_NE(error.find(" to " + path + ": "), std::string::npos) << error;

  // A temporary file that cannot be made is named as the file at fault, not the target: here
  // its name is too long for the file system while the target's is not.
  const std::string longest = dir.file(std::string(250, 'n'));
  EXPECT_FALSE(fs.write_atomic(longest, "data", error));
  EXPECT_EQ(error.rfind("cannot create " + longest + ".tmp-", 0), 0u) << error;
}

TEST(FilesTest, ThingsThatAreNotRegularFilesAreRefusedWithoutWaiting) {
  test::TempDir dir;
  pb::DesktopFileSystem fs;
  const std::string fifo = dir.file("SaveFile.json");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ::alarm(10);  // a blocking open ends the test run instead of hanging it
  std::string error;
  EXPECT_FALSE(fs.read_all(fifo, 1000, error));
  EXPECT_EQ(error, "is not a regular file");
  EXPECT_FALSE(fs.read_all(dir.path(), 1000, error));
  EXPECT_EQ(error, "is a folder, not a file");
  ::alarm(0);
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

using test::ScopedEnv;

TEST(FilesTest, TheDefaultFolderSaysWhenItIsNotAPerUserOne) {
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/xdg");
    EXPECT_EQ(pb::default_data_path(), "/xdg/paintball-arena");
    EXPECT_EQ(pb::default_data_path_problem(), "");
  }
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  {
    ScopedEnv home("HOME", "/home/p");
    EXPECT_EQ(pb::default_data_path(), "/home/p/.local/share/paintball-arena");
    EXPECT_EQ(pb::default_data_path_problem(), "");
  }
  ScopedEnv home("HOME", nullptr);
  EXPECT_EQ(pb::default_data_path(), "paintball-arena");
  const std::string problem = pb::default_data_path_problem();
  EXPECT_NE(problem.find("neither XDG_DATA_HOME nor HOME is set"), std::string::npos) << problem;
  EXPECT_NE(problem.find((std::filesystem::current_path() / "paintball-arena").string()), std::string::npos)
      << problem;
}

TEST(FilesTest, PathJoinPutsOneSeparatorBetween) {
  EXPECT_EQ(pb::path_join("/data", "SaveFile.json"), "/data/SaveFile.json");
  EXPECT_EQ(pb::path_join("/data/", "/SaveFile.json"), "/data/SaveFile.json");
}

}  // namespace
