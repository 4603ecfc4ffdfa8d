// File queries, whole-file reads and the replacing write, against real temp folders.
#include "platform/fs.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/path.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using kzm4::test::fs_path;
using kzm4::test::read_text;
using kzm4::test::TempDir;
using kzm4::test::utf8_of;
using kzm4::test::write_text;

// The names in a folder, as UTF-8 texts.
std::set<std::string> names_in(const std::string& folder) {
  // Lists through std::filesystem instead of the code under test, so a stray temporary file left
  // by a write or copy shows up here.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs_path(folder))) {
    names.insert(utf8_of(entry.path().filename()));
  }
  return names;
}

class FsTest : public ::testing::Test {
 protected:
  TempDir dir{"kzm4-fs"};
};

TEST_F(FsTest, QueriesTellFilesFoldersAndAbsentPaths) {
  write_text(dir / "file.txt", "x");
  kzm4::test::make_dirs(dir / "folder");
  struct Case {
    std::string path;
    bool exists;
    bool directory;
  } cases[] = {
      {dir / "file.txt", true, false},
      {dir / "folder", true, true},
      {dir.path(), true, true},
      {dir / "missing", false, false},
      {dir / "file.txt/inside", false, false},  // through a file
      {"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(platform::path_exists(c.path), c.exists);
    EXPECT_EQ(platform::is_directory(c.path), c.directory);
  }
}

TEST_F(FsTest, QueriesFollowLinks) {
  write_text(dir / "file.txt", "x");
  kzm4::test::make_dirs(dir / "folder");
  if (!kzm4::test::make_link(dir / "folder", dir / "to-folder")) {
    GTEST_SKIP() << "no symbolic links here";
  }
  EXPECT_TRUE(platform::is_directory(dir / "to-folder"));
  // Links to files, and a dangling one, where they can be made (not under wine).
  if (kzm4::test::make_link(dir / "file.txt", dir / "to-file")) {
    EXPECT_TRUE(platform::path_exists(dir / "to-file"));
    EXPECT_FALSE(platform::is_directory(dir / "to-file"));
  }
  // A dangling link reads as absent, so path_exists judges the link's target, not the link itself.
  if (kzm4::test::make_link(dir / "gone", dir / "dangling")) {
    EXPECT_FALSE(platform::path_exists(dir / "dangling"));
    EXPECT_FALSE(platform::is_directory(dir / "dangling"));
  }
}

TEST_F(FsTest, WriteThenReadGivesTheSameBytes) {
  // Adding i / 251 to i * 7 keeps the 1 MiB from repeating every 256 bytes, as i * 7 alone would.
  std::string big(1 << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
  // The first content is longer than those after it, so a write that did not truncate would leave
  // its tail and fail the next comparison.
  const std::string contents[] = {
      "first version, longer than the next",
      "",
      std::string("nul\0inside\r\nand CR LF\n", 23),
      "\xEF\xBB\xBF{}\n",  // a byte-order mark is kept as bytes
      big,
  };
  std::string target = dir / "launcher.json";
  for (const auto& bytes : contents) {
    SCOPED_TRACE(bytes.size());
    ASSERT_EQ(platform::write_file(target, bytes), std::nullopt);
    auto read = platform::read_file(target);
    ASSERT_TRUE(read.ok()) << read.error().text;
    EXPECT_EQ(read.value(), bytes);
    // The raw read helper must agree with read_file, so no translation of CR LF or the byte-order
    // mark happens on either side.
    EXPECT_EQ(read_text(target), bytes);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"launcher.json"});  // no leftovers
  }
}

TEST_F(FsTest, NonAsciiNames) {
  for (std::string name : {"é", "Кириллица", "中文", "🎮"}) {
    SCOPED_TRACE(name);
    std::string folder = dir / (name + "-folder");
    kzm4::test::make_dirs(folder);
    std::string file = platform::path_join(folder, name + ".toml");
    ASSERT_EQ(platform::write_file(file, name), std::nullopt);
    EXPECT_TRUE(platform::is_directory(folder));
    EXPECT_TRUE(platform::path_exists(file));
    // The listing's UTF-8 name must equal the given name, so the name reached the file system
    // unchanged.
    EXPECT_EQ(names_in(folder), std::set<std::string>{name + ".toml"});
    auto read = platform::read_file(file);
    ASSERT_TRUE(read.ok()) << read.error().text;
    EXPECT_EQ(read.value(), name);
  }
}

// A missing folder is never created, a read-only file and a folder are never replaced.
TEST_F(FsTest, WriteRefusalsLeaveEverythingAsItWas) {
  const std::string read_only = dir / "launcher.json", folder = dir / "kzm4retail.toml";
  write_text(read_only, "old content");
  // Taking away every write bit makes the second target a file the write must refuse to replace.
  fs::permissions(fs_path(read_only),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  kzm4::test::make_dirs(folder);
  for (const std::string& target : {dir / "missing/launcher.json", read_only, folder}) {
    SCOPED_TRACE(target);
    auto failed = platform::write_file(target, "new");
    ASSERT_NE(failed, std::nullopt);
    EXPECT_TRUE(kzm4::test::is_system_error_text(failed->text)) << failed->text;
  }
  // Owner write is given back only after the loop, so the refused write ran against the read-only
  // file.
  fs::permissions(fs_path(read_only), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(read_text(read_only), "old content");
  EXPECT_TRUE(platform::is_directory(folder));
  // No temporary file is left behind either.
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"kzm4retail.toml", "launcher.json"}));
}

TEST_F(FsTest, ReplacedFileKeepsItsPermissions) {
  if (kzm4::test::on_windows()) GTEST_SKIP() << "POSIX permission bits";
  std::string target = dir / "settings.toml";
  write_text(target, "old");
  // Mode 0640 is not a usual default, so a replacing write that made a fresh file with default
  // permissions would not match.
  auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(fs_path(target), mode);
  ASSERT_EQ(platform::write_file(target, "new"), std::nullopt);
  EXPECT_EQ(fs::status(fs_path(target)).permissions(), mode);
}

// A copy replaces the target's entry and never writes through it: a file that the target is
// linked to stays as it was. A program cannot make symbolic links on Windows without privileges.
TEST_F(FsTest, CopyOverALinkLeavesTheLinkedFileAlone) {
  struct Case {
    std::string name;
    void (*link)(const fs::path& to, const fs::path& link);
  };
  // Each case makes target a second name for mine; a copy that wrote through the name would change
  // mine.
  std::vector<Case> cases = {{"hard link", [](const fs::path& to, const fs::path& link) {
                                fs::create_hard_link(to, link);
                              }}};
  if (!kzm4::test::on_windows()) {
    cases.push_back({"symbolic link", [](const fs::path& to, const fs::path& link) {
                       fs::create_symlink(to, link);
                     }});
  }
  write_text(dir / "new.bin", "the new copy");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string mine = dir / "mine.txt", target = dir / "kzm4retail.exe";
    // Removes the previous round's target first, as a hard or symbolic link cannot be made over an
    // existing name.
    fs::remove(fs_path(target));
    write_text(mine, "the player's own file");
    c.link(fs_path(mine), fs_path(target));
    ASSERT_EQ(platform::copy_file(dir / "new.bin", target), std::nullopt);
    EXPECT_EQ(read_text(target), "the new copy");
    EXPECT_EQ(read_text(mine), "the player's own file");
    EXPECT_FALSE(fs::is_symlink(fs_path(target)));
    // A link count of 1 shows target got a new entry of its own instead of sharing mine's.
    EXPECT_EQ(fs::hard_link_count(fs_path(mine)), 1u);
    EXPECT_EQ(names_in(dir.path()),
              (std::set<std::string>{"kzm4retail.exe", "mine.txt", "new.bin"}));
  }
}

TEST_F(FsTest, CopyReplacesWholeAndRefusesWhatItMustNotReplace) {
  // 3 MiB of a pattern with period 256, so a copy cut short or stopped partway would differ.
  std::string big(3 << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  write_text(dir / "src.bin", big);
  write_text(dir / "dst.bin", "old");
  EXPECT_EQ(platform::copy_file(dir / "src.bin", dir / "dst.bin"), std::nullopt);
  // Compared with == inside EXPECT_TRUE, so a mismatch does not print two 3 MiB strings.
  EXPECT_TRUE(read_text(dir / "dst.bin") == big);
  EXPECT_EQ(platform::copy_file(dir / "src.bin", dir / "fresh.bin"), std::nullopt);
  EXPECT_TRUE(read_text(dir / "fresh.bin") == big);

  write_text(dir / "locked.bin", "keep");
  fs::permissions(fs_path(dir / "locked.bin"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  kzm4::test::make_dirs(dir / "folder.bin");
  struct Case {
    std::string from, to;
  } cases[] = {{dir / "missing", dir / "x.bin"},
               {dir / "src.bin", dir / "locked.bin"},
               {dir / "src.bin", dir / "folder.bin"},
               {dir / "src.bin", dir / "no-such-folder/x.bin"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    auto failed = platform::copy_file(c.from, c.to);
    ASSERT_NE(failed, std::nullopt);
    EXPECT_TRUE(kzm4::test::is_system_error_text(failed->text)) << failed->text;
  }
  EXPECT_EQ(read_text(dir / "locked.bin"), "keep");
  fs::permissions(fs_path(dir / "locked.bin"), fs::perms::owner_all, fs::perm_options::add);
  // No temporary file is left behind, whatever happened.
  EXPECT_EQ(names_in(dir.path()),
            (std::set<std::string>{"dst.bin", "folder.bin", "fresh.bin", "locked.bin", "src.bin"}));
}

TEST_F(FsTest, ReadFailuresCarryTheSystemText) {
  kzm4::test::make_dirs(dir / "folder");
  for (std::string path : {dir / "missing.json", dir / "folder"}) {
    SCOPED_TRACE(path);
    auto read = platform::read_file(path);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(kzm4::test::is_system_error_text(read.error().text)) << read.error().text;
  }
  // Code 2 is the not-found code on both POSIX and Windows, so one expected ending fits every
  // host.
  EXPECT_TRUE(platform::read_file(dir / "missing.json").error().text.ends_with("(os error 2)"));
}

TEST_F(FsTest, AppendFileAppendsAndTruncates) {
  std::string log = dir / "compiler.log";
  {
    // Passing true empties the file on opening; the plain open keeps what is there.
    auto file = platform::AppendFile::open(log, true);
    ASSERT_TRUE(file.ok()) << file.error().text;
    EXPECT_EQ(file.value().write("head\n"), std::nullopt);
    // Another writer in between: every write lands at the end, nothing is overwritten.
    auto other = platform::AppendFile::open(log);
    ASSERT_TRUE(other.ok());
    EXPECT_EQ(other.value().write("other\n"), std::nullopt);
    EXPECT_EQ(file.value().write("tail\n"), std::nullopt);
    // Readable while open, with every write already there.
    EXPECT_EQ(read_text(log), "head\nother\ntail\n");
  }
  {
    auto again = platform::AppendFile::open(log);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value().write("more\n"), std::nullopt);
  }
  EXPECT_EQ(read_text(log), "head\nother\ntail\nmore\n");
  // The truncating open empties the file at once, before any write.
  auto fresh = platform::AppendFile::open(log, true);
  ASSERT_TRUE(fresh.ok());
  EXPECT_EQ(read_text(log), "");

  kzm4::test::make_dirs(dir / "folder.log");
  // Opening a folder as a log fails with system text instead of giving a handle.
  auto failed = platform::AppendFile::open(dir / "folder.log");
  ASSERT_FALSE(failed.ok());
  EXPECT_TRUE(kzm4::test::is_system_error_text(failed.error().text)) << failed.error().text;
}

}  // namespace
