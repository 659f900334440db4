#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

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
  EXPECT_NE(error.find("cannot rename " + path + ".tmp to " + path), std::string::npos) << error;

  // A temporary file that cannot be made is named as the file at fault, not the target.
  std::filesystem::create_directories(path + ".tmp/inside");
  EXPECT_FALSE(fs.write_atomic(path, "data", error));
  EXPECT_EQ(error.rfind("cannot create " + path + ".tmp: ", 0), 0u) << error;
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
  // A FIFO where the temporary file goes: the write fails at once and names it.
  ASSERT_EQ(::mkfifo(dir.file("settings.json.tmp").c_str(), 0600), 0);
  EXPECT_FALSE(fs.write_atomic(dir.file("settings.json"), "{}", error));
  EXPECT_NE(error.find("settings.json.tmp"), std::string::npos) << error;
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

// Sets an environment variable (or unsets it, for nullptr) until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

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
