// Tree removal's decisions, driven with a recording stand-in for the file system.
#include "tree_removal.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/path.h"

namespace {

using platform::path_join;
using platform::tree_removal::EntryKind;
using platform::tree_removal::kind_of_windows_attributes;

constexpr std::uint32_t FOLDER = 0x10, ARCHIVE = 0x20, NORMAL = 0x80, REPARSE = 0x400;

TEST(TreeRemoval, WindowsAttributesDecideTheKind) {
  struct Case {
    std::uint32_t attributes;
    EntryKind kind;
  } cases[] = {
      {FOLDER, EntryKind::folder},
      {FOLDER | 0x1 | 0x2, EntryKind::folder},  // read-only, hidden
      {ARCHIVE, EntryKind::file},
      {NORMAL, EntryKind::file},
      {FOLDER | REPARSE, EntryKind::folder_link},  // a junction or a folder symbolic link
      {ARCHIVE | REPARSE, EntryKind::link},
      {REPARSE, EntryKind::link},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    EXPECT_EQ(kind_of_windows_attributes(c.attributes), c.kind);
  }
}

// Entries as Windows reports them, with the contents a listing would give; every call recorded.
class RecordingSystem final : public platform::tree_removal::FileSystem {
 public:
  void add(const std::string& path, std::uint32_t attributes, std::vector<std::string> names = {}) {
    attributes_[path] = attributes;
    names_[path] = std::move(names);
  }
  void fail(const std::string& call) { failing_.push_back(call); }

  platform::Result<EntryKind> kind(const std::string& path) override {
    if (auto failed = record("kind " + path)) return *failed;
    return kind_of_windows_attributes(attributes_.at(path));
  }
  platform::Result<std::vector<std::string>> names(const std::string& folder) override {
    if (auto failed = record("names " + folder)) return *failed;
    return names_.at(folder);
  }
  platform::Status remove_file(const std::string& path) override {
    return record("remove_file " + path);
  }
  platform::Status remove_empty_folder(const std::string& path) override {
    return record("remove_empty_folder " + path);
  }
  platform::Status remove_link(const std::string& path, EntryKind kind) override {
    return record(
        std::string(kind == EntryKind::folder_link ? "remove_folder_link " : "remove_link ") +
        path);
  }

  std::vector<std::string> calls;

 private:
  platform::Status record(std::string call) {
    calls.push_back(call);
    for (const auto& failing : failing_) {
      if (failing == call) return platform::Error{"failed: " + call};
    }
    return std::nullopt;
  }
  std::map<std::string, std::uint32_t> attributes_;
  std::map<std::string, std::vector<std::string>> names_;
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
    system.add(at("junction"), FOLDER | REPARSE, {"precious"});
    system.add(at("file-link"), ARCHIVE | REPARSE, {"precious"});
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

  // game\ itself a junction: only the junction goes.
  system.calls.clear();
  system.add(root, FOLDER | REPARSE, {"precious"});
  EXPECT_EQ(platform::tree_removal::remove_tree(system, root), std::nullopt);
  EXPECT_EQ(system.calls, (std::vector<std::string>{"kind " + root, "remove_folder_link " + root}));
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
    auto status = platform::tree_removal::remove_tree(failing, root);
    ASSERT_NE(status, std::nullopt);
    EXPECT_EQ(status->text, "failed: " + c.failing);
    ASSERT_EQ(failing.calls.size(), c.calls);
    EXPECT_EQ(failing.calls.back(), c.failing);
  }
}

}  // namespace
