// The extraction step on POSIX: bind mounts, paths longer than the system takes, and the error
// of a folder that cannot be made.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "extract_fixture.h"
#include "platform/error.h"
#include "platform/path.h"
#include "test_support.h"

namespace {

using namespace kzm4::test::extract;
namespace fs = std::filesystem;
using kzm4::builder::USA_REV1_XEX_SIZE;
using kzm4::test::fs_path;
using kzm4::test::make_link;

// A second name for a folder in game\ that no link shows (a bind mount), and a mount in
// game\: clearing refuses the first and never crosses the second.
TEST_F(ExtractTest, ClearingAndMounts) {
  kzm4::test::BindMounts mounts;
  if (mounts.unavailable()) GTEST_SKIP() << *mounts.unavailable();
  kzm4::test::write_text(game_path("sub/disc.iso"), "player's own");
  kzm4::test::make_dirs(dir / "t/mnt");
  ASSERT_TRUE(mounts.bind(game_path("sub"), dir / "t/mnt"));
  const std::string through_mount = dir / "t/mnt/disc.iso";
  auto refused = extract(through_mount);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text, through_mount + INSIDE_GAME);
  EXPECT_EQ(kzm4::test::read_text(game_path("sub/disc.iso")), "player's own");

  program = dir / "release-2";
  kzm4::test::write_text(dir / "outside/disc.iso", "player's own");
  kzm4::test::write_text(dir / "outside/keep/k1.txt", "keep");
  kzm4::test::make_dirs(game_path("mnt"));
  ASSERT_TRUE(mounts.bind(dir / "outside", game_path("mnt")));
  auto stopped = extract(dir / "outside/disc.iso");
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error().text, "cannot clear game\\: " + game_path("mnt") +
                                      " is a mount point: nothing below it was removed; unmount "
                                      "it and try again");
  EXPECT_EQ(kzm4::test::read_text(dir / "outside/disc.iso"), "player's own");
  EXPECT_EQ(kzm4::test::read_text(dir / "outside/keep/k1.txt"), "keep");
}

// A path longer than the system takes: the image is found relative to a deep current folder,
// but its full path names nothing the check can look at.
TEST_F(ExtractTest, AnImageTheCheckCannotPlaceIsRefused) {
  kzm4::test::write_text(game_path("old.txt"), "old");
  DeepFolders deep(dir.path());
  fs::path old_cwd = fs::current_path();
  fs::current_path(fs_path(dir.path()));
  while (fs::is_directory(DeepFolders::name())) fs::current_path(DeepFolders::name());
  kzm4::test::write_text("disc.iso", "player's own");
  auto result = extract("disc.iso");
  EXPECT_EQ(kzm4::test::read_text("disc.iso"), "player's own");
  fs::current_path(old_cwd);
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(cannot_tell(result.error().text, "disc.iso"));
  EXPECT_EQ(kzm4::test::read_text(game_path("old.txt")), "old");
}

// game\ a link that leads nowhere: it cannot be made, and the error is that of the making.
TEST_F(ExtractTest, AGameFolderThatCannotBeMadeGivesTheSystemErrorText) {
  std::string xex = dir / "dump/default.xex";
  make_file(xex, USA_REV1_XEX_SIZE);
  kzm4::test::make_dirs(program);
  ASSERT_TRUE(make_link(dir / "nowhere", platform::path_join(program, "game")));
  auto result = extract(xex);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().text, platform::system_error_text(EEXIST));
}

}  // namespace
