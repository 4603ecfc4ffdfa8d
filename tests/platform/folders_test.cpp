// Folders, sizes, copies, tree removal through links, absolute paths and the log file.
#include "platform/folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "clearing_cases.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using kzm4::test::expect_clearing;
using kzm4::test::fs_path;
using kzm4::test::read_text;
using kzm4::test::TempDir;
using kzm4::test::write_text;

class FoldersTest : public ::testing::Test {
 protected:
  TempDir dir{"kzm4-folders é"};
};

std::vector<std::string> sorted_names(const std::vector<platform::FolderEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(FoldersTest, ListingGivesNamesKindsAndSizes) {
  write_text(dir / "a.bin", std::string(1234, 'a'));
  write_text(dir / "Кириллица 中文.txt", "");
  kzm4::test::make_dirs(dir / "sub/deeper");
  auto listed = platform::list_folder(dir.path());
  ASSERT_TRUE(listed.ok()) << listed.error().text;
  EXPECT_EQ(sorted_names(listed.value()),
            (std::vector<std::string>{"a.bin", "sub", "Кириллица 中文.txt"}));
  for (const auto& e : listed.value()) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(e.is_folder, e.name == "sub");
    EXPECT_EQ(e.size, e.name == "a.bin" ? 1234u : 0u);
  }
  EXPECT_EQ(platform::file_size(dir / "a.bin").value(), 1234u);

  auto empty = platform::list_folder(dir / "sub/deeper");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty.value().empty());
  for (const std::string& bad : {dir / "missing", dir / "a.bin"}) {
    SCOPED_TRACE(bad);
    auto failed = platform::list_folder(bad);
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(kzm4::test::is_system_error_text(failed.error().text)) << failed.error().text;
  }
  EXPECT_FALSE(platform::file_size(dir / "missing").ok());
}

TEST_F(FoldersTest, CreateFoldersMakesParentsAndRefusesFiles) {
  EXPECT_EQ(platform::create_folders(dir / "x/y/z"), std::nullopt);
  EXPECT_TRUE(platform::is_directory(dir / "x/y/z"));
  EXPECT_EQ(platform::create_folders(dir / "x/y"), std::nullopt);
  write_text(dir / "file", "f");
  auto failed = platform::create_folders(dir / "file/below");
  ASSERT_NE(failed, std::nullopt);
  EXPECT_TRUE(kzm4::test::is_system_error_text(failed->text)) << failed->text;
  EXPECT_NE(platform::create_folders(dir / "file"), std::nullopt);
}

TEST_F(FoldersTest, RenameReplacesFilesButNeverMergesFolders) {
  write_text(dir / "new.txt", "new");
  write_text(dir / "old.txt", "old");
  EXPECT_EQ(platform::rename_replacing(dir / "new.txt", dir / "old.txt"), std::nullopt);
  EXPECT_EQ(read_text(dir / "old.txt"), "new");
  EXPECT_FALSE(platform::path_exists(dir / "new.txt"));

  write_text(dir / "from/inner.txt", "1");
  write_text(dir / "to/other.txt", "2");
  auto failed = platform::rename_replacing(dir / "from", dir / "to");
  ASSERT_NE(failed, std::nullopt);
  EXPECT_TRUE(kzm4::test::is_system_error_text(failed->text)) << failed->text;
  EXPECT_EQ(read_text(dir / "from/inner.txt"), "1");
  EXPECT_EQ(platform::rename_replacing(dir / "from", dir / "moved"), std::nullopt);
  EXPECT_EQ(read_text(dir / "moved/inner.txt"), "1");
}

TEST_F(FoldersTest, RemoveTreeRemovesLinksAsLinks) {
  write_text(dir / "outside/keep.txt", "keep");
  write_text(dir / "tree/a/b/file.txt", "x");
  write_text(dir / "tree/top.txt", "y");
  if (!kzm4::test::make_link(dir / "outside", dir / "tree/a/link")) {
    GTEST_SKIP() << "no symbolic links here";
  }
  const bool file_link = kzm4::test::make_link(dir / "outside/keep.txt", dir / "tree/file-link");
  auto removed = platform::remove_tree(dir / "tree");
  // Nothing the links lead to is touched, whatever the system can do with the links.
  EXPECT_EQ(read_text(dir / "outside/keep.txt"), "keep");
  if (kzm4::test::folder_links_removable()) {
    EXPECT_EQ(removed, std::nullopt);
    EXPECT_FALSE(platform::path_exists(dir / "tree"));
  } else {
    ASSERT_NE(removed, std::nullopt);
    EXPECT_TRUE(kzm4::test::is_system_error_text(removed->text)) << removed->text;
  }
  if (file_link) {
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(fs_path(dir / "tree/file-link"))));
  }

  // A tree that is itself a link: the link goes, the folder it names stays.
  ASSERT_TRUE(kzm4::test::make_link(dir / "outside", dir / "game"));
  removed = platform::remove_tree(dir / "game");
  EXPECT_EQ(read_text(dir / "outside/keep.txt"), "keep");
  if (kzm4::test::folder_links_removable()) {
    EXPECT_EQ(removed, std::nullopt);
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(fs_path(dir / "game"))));
  }

  auto missing = platform::remove_tree(dir / "missing");
  ASSERT_NE(missing, std::nullopt);
  EXPECT_TRUE(kzm4::test::is_system_error_text(missing->text));
}

// Names that Windows trims or folds unless the path is verbatim: each is removed as it stands,
// and nothing beside the tree goes with it.
TEST_F(FoldersTest, RemoveTreeTakesNamesAsTheyStand) {
  // Made through verbatim paths on Windows, where "B." would otherwise name "B".
  const std::string game =
      kzm4::test::on_windows() ? platform::win_path::verbatim(dir / "game") : dir / "game";
  auto in_game = [&](std::string_view name) { return platform::path_join(game, name); };
  write_text(dir / "game/B", "b");
  write_text(dir / "keep.txt", "keep");
  ASSERT_EQ(platform::write_file(in_game("B."), "b."), std::nullopt);
  ASSERT_EQ(platform::create_folders(in_game("C ")), std::nullopt);
  ASSERT_EQ(platform::write_file(platform::path_join(in_game("C "), "f.txt"), "f"), std::nullopt);
  ASSERT_EQ(platform::create_folders(platform::path_join(in_game("sub"), "....")), std::nullopt);
  ASSERT_EQ(platform::list_folder(game).value().size(), 4u);
  EXPECT_EQ(platform::remove_tree(dir / "game"), std::nullopt);
  EXPECT_FALSE(platform::path_exists(game));
  EXPECT_EQ(read_text(dir / "keep.txt"), "keep");
}

TEST_F(FoldersTest, AbsolutePathPutsTheCurrentFolderInFront) {
  std::string cwd = kzm4::test::utf8_of(fs::current_path());
  const std::string relative = platform::path_join("x", platform::path_join(".", "y/../z"));
  // Windows folds the dots as it does itself on opening; POSIX leaves them to the system.
  EXPECT_EQ(platform::absolute_path(relative),
            kzm4::test::on_windows() ? platform::path_join(cwd, platform::path_join("x", "z"))
                                     : platform::path_join(cwd, relative));
  EXPECT_EQ(platform::absolute_path(dir.path()), dir.path());
}

TEST_F(FoldersTest, AbsolutePathAfterALinkNamesTheSameFile) {
  write_text(dir / "real/disc.iso", "disc");
  kzm4::test::make_dirs(dir / "real/sub");
  if (kzm4::test::on_windows()) GTEST_SKIP() << "Windows folds \"..\" before it follows a link";
  if (!kzm4::test::make_link(dir / "real/sub", dir / "link")) {
    GTEST_SKIP() << "no symbolic links here";
  }
  fs::path old_cwd = fs::current_path();
  fs::current_path(fs_path(dir.path()));
  std::string absolute = platform::absolute_path("link/../disc.iso");
  fs::current_path(old_cwd);
  EXPECT_EQ(read_text(absolute), "disc") << absolute;
}

TEST(PathIsWithin, ComparesTextByComponents) {
  const std::string root = kzm4::test::on_windows() ? "C:\\" : "/";
  struct Case {
    std::string path, folder;
    bool within;
  } cases[] = {
      {"r/a/b", "r/a", true},   {"r/a", "r/a/", true}, {"r/a//b/", "r/a", true},
      {"r/ab/c", "r/a", false}, {"r/b", "r/a", false}, {"r", "r/a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " in " + c.folder);
    EXPECT_EQ(platform::path_is_within(root + c.path, root + c.folder), c.within);
  }
  EXPECT_EQ(platform::path_is_within(root + "r/GAME/x.iso", root + "r/game"),
            kzm4::test::on_windows());
}

TEST_F(FoldersTest, ClearingReachesWhatLiesInTheFolder) {
  write_text(dir / "game/sub/disc.iso", "a");
  write_text(dir / "game/a/b/disc.iso", "a");
  write_text(dir / "game2/disc.iso", "b");
  expect_clearing({
      {dir / "game", dir / "game/sub/disc.iso", true},
      {dir / "game", dir / "game/a/b/disc.iso", true},
      {dir / "game", dir / "game/sub/../sub", true},
      {dir / "game", dir / "game", true},
      {dir / "game/sub", dir / "game/sub/../sub/disc.iso", true},
      {dir / "game", dir / "game/missing.iso", true},  // the path goes through game/
      {dir / "game", dir / "game2/disc.iso", false},
      // game/ is made afresh where it stood: a path that only steps out of it still leads there.
      {dir / "game", dir / "game/../game2/disc.iso", false},
      {dir / "game/sub", dir / "game", false},
      {dir / "missing", dir / "game/sub/disc.iso", false},
  });
}

// Links on either side: what the path reaches, and every link it goes through, count.
TEST_F(FoldersTest, ClearingReachesThroughLinks) {
  write_text(dir / "release/game/a/b/disc.iso", "in game");
  write_text(dir / "outside/disc.iso", "outside");
  if (!kzm4::test::make_link(dir / "release", dir / "release-link")) {
    GTEST_SKIP() << "no symbolic links here";
  }
  ASSERT_TRUE(kzm4::test::make_link(dir / "release/game/a", dir / "a-link"));
  ASSERT_TRUE(kzm4::test::make_link(dir / "outside", dir / "release/game/dlink"));
  ASSERT_TRUE(kzm4::test::make_link(dir / "outside", dir / "release/game/a/deeper-link"));
  const std::string game = dir / "release/game", linked_game = dir / "release-link/game";
  expect_clearing({
      // The folder named through a link, the image by its real path, and the other way round.
      {linked_game, dir / "release/game/a/b/disc.iso", true},
      {game, dir / "release-link/game/a/b/disc.iso", true},
      // A link from outside into the folder.
      {game, dir / "a-link/b/disc.iso", true},
      // A link in the folder that leads outside goes with it, and the path with the link.
      {game, dir / "release/game/dlink/disc.iso", true},
      {game, dir / "release/game/a/deeper-link/disc.iso", true},
      {linked_game, dir / "release/game/dlink/disc.iso", true},
      {game, dir / "outside/disc.iso", false},
      {linked_game, dir / "release-link/../outside/disc.iso", false},
  });
  if (kzm4::test::on_windows()) return;  // wine follows its host's links but shows no target

  // Every link on the way counts, also one in the middle of a chain, and a ".." after a link
  // leaves from its target.
  ASSERT_TRUE(kzm4::test::make_link(dir / "release/game/dlink", dir / "chain"));
  ASSERT_TRUE(kzm4::test::make_link(dir / "release/game/a/b", dir / "b-link"));
  ASSERT_TRUE(kzm4::test::make_link(dir / "release/game", dir / "game-link"));
  expect_clearing({
      {game, dir / "chain/disc.iso", true},
      {game, dir / "b-link/../../../../outside/disc.iso", true},
      {game, dir / "game-link/../../outside/disc.iso", false},
  });

  // A folder that is a link goes alone, and a folder takes its place: "..", after it, led to
  // the parent of its target.
  write_text(dir / "elsewhere/game/disc.iso", "elsewhere");
  write_text(dir / "elsewhere/disc.iso", "elsewhere");
  ASSERT_TRUE(kzm4::test::make_link(dir / "elsewhere/game", dir / "release2-game"));
  kzm4::test::make_dirs(dir / "release2");
  ASSERT_TRUE(kzm4::test::make_link(dir / "elsewhere/game", dir / "release2/game"));
  const std::string game2 = dir / "release2/game";
  expect_clearing({
      {game2, dir / "release2/game/../disc.iso", true},
      {game2, dir / "release2/game/disc.iso", true},
      {game2, dir / "elsewhere/game/disc.iso", false},
  });
}

}  // namespace
