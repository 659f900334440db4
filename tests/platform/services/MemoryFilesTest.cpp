/*
 * Runs one sequence of reads, writes, a rename and removals through a memory layer, then reads the
 * real folder directly to compare. The steps build on one another, so their order matters. The
 * disk file system is declared before the layer built on it and is therefore destroyed after it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/services/MemoryFiles.h"
#include "support/TempDir.h"

namespace {

// Changes stay in memory and are read back; what was not changed is read from the disk; the disk
// is never touched.
TEST(MemoryFilesTest, ChangesStayInMemoryOverTheDiskTheyRead) {
  test::TempDir dir;
  const std::string shipped = pb::path_join(dir.path(), "arena.json");
  const std::string save = pb::path_join(dir.path(), "SaveFile.json");
  test::write_file(shipped, "shipped");
  test::write_file(save, "player's coins");
  pb::DesktopFileSystem disk;
  pb::MemoryFiles files(disk);
  std::string error;

  EXPECT_EQ(files.read_all(shipped, 100, error), "shipped");
  ASSERT_TRUE(files.write_atomic(save, "replayed coins", error));
  EXPECT_EQ(files.read_all(save, 100, error), "replayed coins");
  // The kept text is 14 bytes long, over the limit of 4.
  EXPECT_FALSE(files.read_all(save, 4, error)) << "the size limit holds for files kept in memory";

  const std::string moved = pb::path_join(dir.path(), "moved.json");
  ASSERT_TRUE(files.rename(shipped, moved, error));
  EXPECT_FALSE(files.exists(shipped));
  EXPECT_EQ(files.read_all(moved, 100, error), "shipped");
  ASSERT_TRUE(files.remove(save, error));
  EXPECT_FALSE(files.exists(save));
  pb::ReadFailure failure = pb::ReadFailure::None;
  EXPECT_FALSE(files.read_file(save, 100, error, failure));
  EXPECT_EQ(failure, pb::ReadFailure::Missing);
  EXPECT_FALSE(files.remove(save, error)) << "removing twice finds nothing";
  ASSERT_TRUE(files.write_atomic(save, "again", error));
  EXPECT_EQ(files.read_all(save, 100, error), "again");

  EXPECT_EQ(test::read_file(save), "player's coins");
  EXPECT_EQ(test::read_file(shipped), "shipped");
  EXPECT_FALSE(std::filesystem::exists(moved));
  // The two are the moved file and the save written again after its removal; the old name of the
  // moved file does not count.
  EXPECT_EQ(files.written().size(), 2u);
}

}  // namespace
