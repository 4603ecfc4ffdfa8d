// Tree removal's decisions, driven with a recording stand-in for the file system.
#include "tree_removal.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/path.h"
#include "result_print.h"

namespace {

using platform::path_join;
using platform::tree_removal::EntryKind;
using platform::tree_removal::kind_of_windows_entry;

constexpr std::uint32_t FOLDER = 0x10, ARCHIVE = 0x20, NORMAL = 0x80, REPARSE = 0x400;
constexpr std::uint32_t SYMLINK = 0xA000000C, MOUNT_POINT = 0xA0000003, CLOUD = 0x9000001A,
                        DEDUP = 0x80000013;

// Whatever its tag, a reparse point goes as a link: a junction or a volume mounted on a folder
// (both MOUNT_POINT) as much as a symbolic link, and those of wine's host (tag 0).
TEST(TreeRemoval, WindowsAttributesDecideTheKind) {
  struct Case {
    std::uint32_t attributes, tag;
    EntryKind kind;
  } cases[] = {
      {FOLDER, 0, EntryKind::folder},
      {FOLDER | 0x1 | 0x2, 0, EntryKind::folder},  // read-only, hidden
      {ARCHIVE, 0, EntryKind::file},
      {NORMAL, 0, EntryKind::file},
      {FOLDER | REPARSE, SYMLINK, EntryKind::folder_link},
      {FOLDER | REPARSE, MOUNT_POINT, EntryKind::folder_link},
      {FOLDER | REPARSE, 0, EntryKind::folder_link},
      {FOLDER | REPARSE, CLOUD, EntryKind::folder_link},
      {ARCHIVE | REPARSE, SYMLINK, EntryKind::link},
      {ARCHIVE | REPARSE, DEDUP, EntryKind::link},
      {REPARSE, 0, EntryKind::link},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.attributes) + " " + std::to_string(c.tag));
    EXPECT_EQ(kind_of_windows_entry(c.attributes, c.tag), c.kind);
  }
}

// Entries as Windows reports them, with the contents a listing would give; every call recorded.
class RecordingSystem final : public platform::tree_removal::FileSystem {
 public:
  void add(const std::string& path, std::uint32_t attributes, std::vector<std::string> names = {},
           std::uint32_t tag = 0) {
    attributes_[path] = {attributes, tag};
    names_[path] = std::move(names);
  }
  // A folder where something else is mounted (POSIX).
  void add_mount_root(const std::string& path, std::vector<std::string> names) {
    mount_roots_.push_back(path);
    add(path, FOLDER, std::move(names));
  }
  void fail(const std::string& call) { failing_.push_back(call); }

  platform::Result<EntryKind> kind(const std::string& path) override {
    if (auto failed = record("kind " + path)) return *failed;
    for (const auto& root : mount_roots_) {
      if (root == path) return EntryKind::mount_root;
    }
    auto [attributes, tag] = attributes_.at(path);
    return kind_of_windows_entry(attributes, tag);
  }
  platform::Result<std::vector<std::string>> names(const std::string& folder) override {
    if (auto failed = record("names " + folder)) return *failed;
    return names_.at(folder);
  }
  platform::Failure remove_file(const std::string& path) override {
    return record("remove_file " + path);
  }
  platform::Failure remove_empty_folder(const std::string& path) override {
    return record("remove_empty_folder " + path);
  }
  platform::Failure remove_link(const std::string& path, EntryKind kind) override {
    return record(
        std::string(kind == EntryKind::folder_link ? "remove_folder_link " : "remove_link ") +
        path);
  }

  std::string join(const std::string& folder, const std::string& name) override {
    return path_join(folder, name);
  }

  std::vector<std::string> calls;

 private:
  platform::Failure record(std::string call) {
    calls.push_back(call);
    for (const auto& failing : failing_) {
      if (failing == call) return platform::Error{"failed: " + call};
    }
    return std::nullopt;
  }
  std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> attributes_;
  std::map<std::string, std::vector<std::string>> names_;
  std::vector<std::string> mount_roots_;
  std::vector<std::string> failing_;
};

class TreeRemovalWalk : public ::testing::Test {
 protected:
  // game\ with a file, a folder with a file, a junction and a link to a file; what the two
  // links lead to would list as "precious" if anything looked inside.
  void SetUp() override {
    system.add(root, FOLDER, {"a.bin", "sub", "junction", "file-link"});
    system.add(at("a.bin"), ARCHIVE);
    system.add(at("sub"), FOLDER, {"deep.bin"});
    system.add(path_join(at("sub"), "deep.bin"), NORMAL);
    system.add(at("junction"), FOLDER | REPARSE, {"precious"}, MOUNT_POINT);
    system.add(at("file-link"), ARCHIVE | REPARSE, {"precious"}, SYMLINK);
  }
  std::string at(std::string_view name) const { return path_join(root, name); }

  std::string root = path_join("release", "game");
  RecordingSystem system;
};

TEST_F(TreeRemovalWalk, LinksGoAsLinksAndAreNeverListed) {
  EXPECT_EQ(platform::tree_removal::remove_tree(system, root), std::nullopt);
  const std::string deep = path_join(at("sub"), "deep.bin");
  EXPECT_EQ(system.calls, (std::vector<std::string>{
                              "kind " + root,
                              "names " + root,
                              "kind " + at("a.bin"),
                              "remove_file " + at("a.bin"),
                              "kind " + at("sub"),
                              "names " + at("sub"),
                              "kind " + deep,
                              "remove_file " + deep,
                              "remove_empty_folder " + at("sub"),
                              "kind " + at("junction"),
                              "remove_folder_link " + at("junction"),
                              "kind " + at("file-link"),
                              "remove_link " + at("file-link"),
                              "remove_empty_folder " + root,
                          }));

  // game\ itself a junction, a volume mounted on it, or a link of wine's host: only the entry
  // goes.
  for (std::uint32_t tag : {MOUNT_POINT, SYMLINK, 0u}) {
    SCOPED_TRACE(tag);
    system.calls.clear();
    system.add(root, FOLDER | REPARSE, {"precious"}, tag);
    EXPECT_EQ(platform::tree_removal::remove_tree(system, root), std::nullopt);
    EXPECT_EQ(system.calls,
              (std::vector<std::string>{"kind " + root, "remove_folder_link " + root}));
  }
}

// A folder where something else is mounted stops the removal with its path: nothing below it is
// listed or removed, and neither is the folder that holds it.
TEST_F(TreeRemovalWalk, AMountRootEndsTheRemovalBeforeAnythingBelowIt) {
  system.add(root, FOLDER, {"a.bin", "mnt", "z.bin"});
  system.add_mount_root(at("mnt"), {"precious"});
  system.add(at("z.bin"), ARCHIVE);
  auto failed = platform::tree_removal::remove_tree(system, root);
  ASSERT_NE(failed, std::nullopt);
  EXPECT_EQ(failed->text, at("mnt") +
                              " is a mount point: nothing below it was removed; unmount "
                              "it and try again");
  EXPECT_EQ(system.calls,
            (std::vector<std::string>{"kind " + root, "names " + root, "kind " + at("a.bin"),
                                      "remove_file " + at("a.bin"), "kind " + at("mnt")}));

  // The tree itself mounted: nothing at all.
  system.calls.clear();
  system.add_mount_root(root, {"precious"});
  failed = platform::tree_removal::remove_tree(system, root);
  ASSERT_NE(failed, std::nullopt);
  EXPECT_TRUE(failed->text.starts_with(root + " is a mount point")) << failed->text;
  EXPECT_EQ(system.calls, std::vector<std::string>{"kind " + root});
}

TEST_F(TreeRemovalWalk, FirstFailureEndsTheWalk) {
  const std::string deep = path_join(at("sub"), "deep.bin");
  struct Case {
    std::string failing;
    size_t calls;  // made before the walk stopped, the failing one included
  } cases[] = {
      {"kind " + root, 1},
      {"names " + root, 2},
      {"remove_file " + deep, 8},
      {"remove_folder_link " + at("junction"), 11},
      {"remove_empty_folder " + root, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    RecordingSystem failing = system;
    failing.fail(c.failing);
    auto failed = platform::tree_removal::remove_tree(failing, root);
    ASSERT_NE(failed, std::nullopt);
    EXPECT_EQ(failed->text, "failed: " + c.failing);
    ASSERT_EQ(failing.calls.size(), c.calls);
    EXPECT_EQ(failing.calls.back(), c.failing);
  }
}

// Windows as documented: a path that is not verbatim has its "." and ".." folded, a trailing
// period taken from each folder's name and trailing periods and spaces from the last one, so
// "B." names B and a junction named "...." the folder that holds it. A verbatim path names
// exactly the entry it spells.
class WindowsNamingSystem final : public platform::tree_removal::FileSystem {
 public:
  struct Entry {
    std::uint32_t attributes;
    std::vector<std::string> names;  // of a folder
  };
  std::map<std::string, Entry> entries;  // by verbatim path
  std::vector<std::string> removed;

  platform::Result<EntryKind> kind(const std::string& path) override {
    auto* e = find(path);
    if (!e) return platform::Error{"no such entry: " + path};
    return kind_of_windows_entry(e->attributes, 0);
  }
  platform::Result<std::vector<std::string>> names(const std::string& folder) override {
    auto* e = find(folder);
    if (!e) return platform::Error{"no such entry: " + folder};
    return e->names;
  }
  platform::Failure remove_file(const std::string& path) override { return remove(path); }
  platform::Failure remove_empty_folder(const std::string& path) override { return remove(path); }
  platform::Failure remove_link(const std::string& path, EntryKind) override {
    return remove(path);
  }
  std::string join(const std::string& folder, const std::string& name) override {
    return platform::win_path::join(folder, name);
  }

 private:
  static std::string named(const std::string& path) {
    const std::string verbatim = "\\\\?\\";
    if (path.starts_with(verbatim)) return path;
    std::vector<std::string> parts;
    std::string part;
    for (char ch : path + "\\") {
      if (ch != '\\' && ch != '/') {
        part += ch;
        continue;
      }
      if (part == "..") {
        if (parts.size() > 1) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      part.clear();
    }
    for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
      if (parts[i].ends_with('.')) parts[i].pop_back();
    }
    while (!parts.back().empty() && (parts.back().back() == '.' || parts.back().back() == ' ')) {
      parts.back().pop_back();
    }
    if (parts.back().empty()) parts.pop_back();
    std::string out = verbatim + parts[0] + "\\";
    for (std::size_t i = 1; i < parts.size(); ++i) out += (i > 1 ? "\\" : "") + parts[i];
    return out;
  }
  Entry* find(const std::string& path) {
    auto found = entries.find(named(path));
    return found == entries.end() ? nullptr : &found->second;
  }
  platform::Failure remove(const std::string& path) {
    auto found = entries.find(named(path));
    if (found == entries.end()) return platform::Error{"no such entry: " + path};
    removed.push_back(found->first);
    entries.erase(found);
    return std::nullopt;
  }
};

TEST(TreeRemovalNames, NamesEndingInDotsAndSpacesAreRemovedAsTheyStand) {
  WindowsNamingSystem system;
  const std::string rel = "\\\\?\\C:\\rel", game = rel + "\\game";
  system.entries = {
      {rel, {FOLDER, {"game", "keep.txt", "B"}}},
      {rel + "\\keep.txt", {ARCHIVE, {}}},
      {rel + "\\B", {FOLDER, {}}},
      {game, {FOLDER, {"B.", "B", "C ", "....", "sub."}}},
      {game + "\\B.", {ARCHIVE, {}}},
      {game + "\\B", {ARCHIVE, {}}},
      {game + "\\C ", {FOLDER, {"f.txt"}}},
      {game + "\\C \\f.txt", {ARCHIVE, {}}},
      {game + "\\....", {FOLDER | REPARSE, {"precious"}}},  // a junction that leads outside
      {game + "\\sub.", {FOLDER, {"x"}}},
      {game + "\\sub.\\x", {ARCHIVE, {}}},
  };
  ASSERT_EQ(
      platform::tree_removal::remove_tree(system, platform::win_path::verbatim("C:\\rel\\game")),
      std::nullopt);
  EXPECT_EQ(system.removed, (std::vector<std::string>{
                                game + "\\B.", game + "\\B", game + "\\C \\f.txt", game + "\\C ",
                                game + "\\....", game + "\\sub.\\x", game + "\\sub.", game}));
  EXPECT_EQ(system.entries.size(), 3u);  // the release folder, keep.txt and B beside game
}

}  // namespace
