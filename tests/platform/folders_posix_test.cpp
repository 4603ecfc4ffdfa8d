// Folders on POSIX: the error of a folder that cannot be made, a current folder that is gone,
// and clearing beside bind mounts.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "clearing_cases.h"
#include "platform/error.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using kzm4::test::expect_clearing;
using kzm4::test::fs_path;
using kzm4::test::read_text;
using kzm4::test::write_text;

class PosixFoldersTest : public ::testing::Test {
 protected:
  kzm4::test::TempDir dir{"kzm4-folders"};
};

// The error is that of the call that failed, not of a query made after it.
TEST_F(PosixFoldersTest, CreateFoldersOverADanglingLinkGivesItsOwnError) {
  ASSERT_TRUE(kzm4::test::make_link(dir / "nowhere", dir / "game"));
  auto failed = platform::create_folders(dir / "game");
  ASSERT_NE(failed, std::nullopt);
  EXPECT_EQ(failed->text, platform::system_error_text(EEXIST));
}

// A relative path where the current folder is gone: no folder put in front would name the same
// file, so the path stays as it is, and the check cannot place it.
TEST_F(PosixFoldersTest, WithoutACurrentFolderARelativePathStaysRelative) {
  kzm4::test::make_dirs(dir / "gone");
  write_text(dir / "game/disc.iso", "in game");
  fs::path old_cwd = fs::current_path();
  fs::current_path(fs_path(dir / "gone"));
  fs::remove(fs_path(dir / "gone"));
  const std::string absolute = platform::absolute_path("tmp");
  auto reaches = platform::clearing_reaches(dir / "game", "tmp");
  fs::current_path(old_cwd);
  EXPECT_EQ(absolute, "tmp");
  EXPECT_FALSE(reaches.ok());
}

// A bind mount of a folder in game/ gives it a second name that no link shows; a mount in game/
// is never crossed, so what it shows goes with nothing.
TEST_F(PosixFoldersTest, ClearingAndMounts) {
  kzm4::test::BindMounts mounts;
  if (mounts.unavailable()) GTEST_SKIP() << *mounts.unavailable();
  write_text(dir / "game/sub/disc.iso", "in game");
  write_text(dir / "outside/disc.iso", "outside");
  write_text(dir / "outside/keep/k1.txt", "keep");
  kzm4::test::make_dirs(dir / "t/mnt");
  kzm4::test::make_dirs(dir / "game/mnt");
  ASSERT_TRUE(mounts.bind(dir / "game/sub", dir / "t/mnt"));
  ASSERT_TRUE(mounts.bind(dir / "outside", dir / "game/mnt"));
  expect_clearing({
      {dir / "game", dir / "t/mnt/disc.iso", true},
      {dir / "game", dir / "t/mnt", true},
      {dir / "game", dir / "outside/disc.iso", false},
      {dir / "game", dir / "game/mnt/disc.iso", true},
  });

  auto removed = platform::remove_tree(dir / "game");
  ASSERT_NE(removed, std::nullopt);
  EXPECT_EQ(removed->text, (dir / "game/mnt") +
                               " is a mount point: nothing below it was "
                               "removed; unmount it and try again");
  EXPECT_EQ(read_text(dir / "outside/disc.iso"), "outside");
  EXPECT_EQ(read_text(dir / "outside/keep/k1.txt"), "keep");
}

}  // namespace
