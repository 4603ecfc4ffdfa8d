// The inside-the-folder check's decisions, driven with a stand-in for the system's queries, for
// both path flavours: links followed one by one, mounts, and final paths the system cannot
// always give.
#include "clearing_check.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/path.h"

namespace {

namespace clearing = platform::clearing;
using clearing::Identity;
using platform::tree_removal::EntryKind;

enum class Flavour { posix, windows };

// A file system by physical path (no link on the way): folders, files and links with their
// identities. The system resolves links itself; it may hide a link's target (wine), or be
// unable to give a final path. Anything not added is missing.
class StandInSystem final : public clearing::Resolver, public platform::tree_removal::FileSystem {
 public:
  enum class Type { file, folder, link };
  struct Node {
    Type type = Type::folder;
    Identity id;
    std::string target;               // of a link
    bool target_shown = true;         // false: followed, but its target cannot be read
    bool mount_root = false;          // something else is mounted here
    std::optional<std::string> real;  // where the system says it lies, if elsewhere
    bool no_final_path = false;
  };
  static Node make(Type type, Identity id, std::string target = {}) {
    Node node;
    node.type = type;
    node.id = id;
    node.target = std::move(target);
    return node;
  }

  explicit StandInSystem(Flavour flavour) : flavour_(flavour) {}

  std::map<std::string, Node> nodes;
  std::set<std::string> unreadable;  // every query that names one of these fails

  platform::Result<clearing::Entry> entry(const std::string& path) override {
    auto* n = find(path);
    if (!n) return failure(path);
    return clearing::Entry{n->type == Type::link, n->id};
  }
  platform::Result<std::optional<std::string>> link_target(const std::string& path) override {
    auto* n = find(path);
    if (!n || n->type != Type::link) return failure(path);
    if (!n->target_shown) return std::optional<std::string>();
    return std::optional<std::string>(n->target);
  }
  platform::Result<Identity> identity(const std::string& path) override {
    auto at = resolve(path);
    if (!at) return at.error();
    return nodes.at(at.value()).id;
  }
  platform::Result<std::string> real_path(const std::string& path) override {
    auto at = resolve(path);
    if (!at) return at.error();
    const Node& n = nodes.at(at.value());
    if (n.no_final_path) return platform::Error{"no final path for " + path};
    return n.real.value_or(at.value());
  }
  platform::PathParts split(const std::string& path) override {
    return windows() ? platform::win_path::split(path) : platform::posix_path::split(path);
  }
  std::string join(const std::string& folder, const std::string& name) override {
    return windows() ? platform::win_path::join(folder, name)
                     : platform::posix_path::join(folder, name);
  }
  std::optional<std::string> parent(const std::string& path) override {
    return windows() ? platform::win_path::parent(path) : platform::posix_path::parent(path);
  }

  platform::Result<EntryKind> kind(const std::string& path) override {
    auto* n = find(path);
    if (!n) return failure(path);
    if (n->type == Type::link) return windows() ? EntryKind::folder_link : EntryKind::link;
    if (n->mount_root) return EntryKind::mount_root;
    return n->type == Type::folder ? EntryKind::folder : EntryKind::file;
  }
  platform::Result<std::vector<std::string>> names(const std::string& folder) override {
    if (unreadable.count(folder)) return platform::Error{"cannot read " + folder};
    std::vector<std::string> out;
    for (const auto& [path, node] : nodes) {
      if (path != folder && parent(path) == folder) out.push_back(*split(path).names.rbegin());
    }
    return out;
  }
  platform::Failure remove_file(const std::string&) override { return platform::Error{"no"}; }
  platform::Failure remove_empty_folder(const std::string&) override {
    return platform::Error{"no"};
  }
  platform::Failure remove_link(const std::string&, EntryKind) override {
    return platform::Error{"no"};
  }

 private:
  bool windows() const { return flavour_ == Flavour::windows; }
  platform::Error failure(const std::string& path) const {
    return platform::Error{(unreadable.count(path) ? "cannot read " : "missing ") + path};
  }
  Node* find(const std::string& path) {
    if (unreadable.count(path)) return nullptr;
    auto found = nodes.find(path);
    return found == nodes.end() ? nullptr : &found->second;
  }
  // The physical path that `path` names, as the system resolves it.
  platform::Result<std::string> resolve(const std::string& path) {
    platform::PathParts parts = split(path);
    std::deque<std::string> pending(parts.names.begin(), parts.names.end());
    if (!find(parts.head)) return failure(parts.head);
    std::vector<std::string> stack{parts.head};
    for (int links = 0; !pending.empty();) {
      std::string name = pending.front();
      pending.pop_front();
      if (name == "..") {
        if (stack.size() > 1) stack.pop_back();
        continue;
      }
      std::string at = join(stack.back(), name);
      Node* n = find(at);
      if (!n) return failure(at);
      if (n->type != Type::link) {
        stack.push_back(at);
        continue;
      }
      if (++links > 40) return platform::Error{"loop at " + at};
      platform::PathParts target = split(n->target);
      pending.insert(pending.begin(), target.names.begin(), target.names.end());
      if (!target.head.empty()) stack = {target.head};
    }
    return stack.back();
  }

  Flavour flavour_;
};

using Answer = std::variant<bool, std::string>;

// Below the root: rel\game with a\b\disc.iso, sub and two links that lead outside (dlink to
// outside, l to o); rel\disc2.iso; outside\disc.iso and o\img.iso; links from outside: a-link
// to game\a, c1 to game\l (a chain), l2 to game\sub, up-link to game itself, rel\to-a to game\a
// (relative) and o\back to game\sub (relative, with ".."). D:\ (Windows) is another volume.
class ClearingFixture : public ::testing::Test {
 protected:
  explicit ClearingFixture(Flavour flavour) : flavour_(flavour), system(flavour) {}
  void SetUp() override {
    for (std::string_view rel : {"", "rel", "rel/game", "rel/game/a", "rel/game/a/b",
                                 "rel/game/sub", "outside", "o", "t"}) {
      folder(rel);
    }
    for (std::string_view rel : {"rel/game/a/b/disc.iso", "rel/game/sub/disc.iso", "rel/disc2.iso",
                                 "outside/disc.iso", "o/img.iso"}) {
      file(rel);
    }
    link("rel/game/dlink", p("outside"));
    link("rel/game/l", p("o"));
    link("a-link", p("rel/game/a"));
    link("c1", p("rel/game/l"));
    link("l2", p("rel/game/sub"));
    link("up-link", p("rel/game"));
    link("rel/to-a", relative("game/a"));
    link("o/back", relative("../rel/game/sub"));
    if (windows()) {
      add(D, StandInSystem::make(StandInSystem::Type::folder, {2, 0, next_index++}));
      add(D + "disc.iso", StandInSystem::make(StandInSystem::Type::file, {2, 0, next_index++}));
    }
  }

  bool windows() const { return flavour_ == Flavour::windows; }
  // A path below the root in the flavour's spelling: verbatim on Windows, as the check gets it.
  std::string p(std::string_view rel) const {
    std::string out = windows() ? "\\\\?\\C:\\" : "/";
    for (char c : rel) out += (c == '/' && windows()) ? '\\' : c;
    return out;
  }
  std::string relative(std::string_view rel) const {
    std::string out;
    for (char c : rel) out += (c == '/' && windows()) ? '\\' : c;
    return out;
  }
  void add(const std::string& path, StandInSystem::Node node) { system.nodes[path] = node; }
  void folder(std::string_view rel) {
    add(p(rel), StandInSystem::make(StandInSystem::Type::folder, {1, 0, next_index++}));
  }
  void file(std::string_view rel) {
    add(p(rel), StandInSystem::make(StandInSystem::Type::file, {1, 0, next_index++}));
  }
  StandInSystem::Node& link(std::string_view rel, const std::string& target) {
    add(p(rel), StandInSystem::make(StandInSystem::Type::link, {1, 0, next_index++}, target));
    return system.nodes.at(p(rel));
  }
  // Another name for what `of` names, below: a bind mount.
  void bind(std::string_view rel, std::string_view of) {
    for (auto [path, node] : std::map(system.nodes)) {
      if (path == p(of) || path.starts_with(p(of) + (windows() ? "\\" : "/"))) {
        system.nodes[p(rel) + path.substr(p(of).size())] = node;
      }
    }
    system.nodes.at(p(rel)).mount_root = true;
  }
  // The system cannot say where these lie: under wine no path longer than MAX_PATH has one.
  void no_final_paths(std::string_view below) {
    for (auto& [path, node] : system.nodes) {
      if (path.starts_with(below)) node.no_final_path = true;
    }
  }
  // What each system gives the check: POSIX walks the folder for what removal deletes, Windows
  // has no second names for folders but links.
  Answer check(const std::string& path, std::string_view cleared = "rel/game") {
    auto what = windows() ? clearing::folder_to_clear(system, p(cleared))
                          : clearing::what_clearing_removes(system, system, p(cleared));
    if (!what) return what.error().text;
    auto reaches = clearing::reaches(system, what.value(), path);
    if (!reaches) return reaches.error().text;
    return reaches.value();
  }
  struct Case {
    std::string name, path;
    Answer answer;
  };
  void expect(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name + ": " + c.path);
      EXPECT_EQ(check(c.path), c.answer);
    }
  }

  const std::string D = "\\\\?\\D:\\";
  std::uint64_t next_index = 100;
  Flavour flavour_;
  StandInSystem system;
};

class ClearingCheck : public ClearingFixture, public ::testing::WithParamInterface<Flavour> {
 protected:
  ClearingCheck() : ClearingFixture(GetParam()) {}
};
class PosixClearing : public ClearingFixture {
 protected:
  PosixClearing() : ClearingFixture(Flavour::posix) {}
};
class WindowsClearing : public ClearingFixture {
 protected:
  WindowsClearing() : ClearingFixture(Flavour::windows) {}
};

INSTANTIATE_TEST_SUITE_P(BothFlavours, ClearingCheck,
                         ::testing::Values(Flavour::posix, Flavour::windows), [](const auto& info) {
                           return info.param == Flavour::posix ? "Posix" : "Windows";
                         });

TEST_P(ClearingCheck, EveryEntryOnTheWayCounts) {
  expect({
      {"in the folder", p("rel/game/a/b/disc.iso"), true},
      {"the folder itself", p("rel/game"), true},
      {"a missing name in the folder", p("rel/game/missing.iso"), true},
      {"back into the folder", p("rel/game/sub/../sub"), true},
      {"a link from outside into the folder", p("a-link/b/disc.iso"), true},
      {"a relative link into the folder", p("rel/to-a/b/disc.iso"), true},
      {"through a link in the folder that leads outside", p("rel/game/dlink/disc.iso"), true},
      {"a chain through a link in the folder", p("c1/img.iso"), true},
      {"a relative link with \"..\" into the folder", p("o/back/disc.iso"), true},
      {"the folder only stepped out of", p("rel/game/../disc2.iso"), false},
      {"outside", p("outside/disc.iso"), false},
      {"beside the folder", p("rel/disc2.iso"), false},
      {"above the folder", p("rel"), false},
      {"where a link in the folder leads", p("o/img.iso"), false},
  });
  if (windows()) expect({{"another volume", D + "disc.iso", false}});
}

// On POSIX a ".." after a link goes to the parent of the link's target. (Windows folds ".."
// before it follows a link.)
TEST_F(PosixClearing, DotDotAfterALinkLeavesFromItsTarget) {
  expect({
      {"into the folder and out again", p("l2/../../../o/img.iso"), true},
      {"to the folder, stepped out of", p("up-link/../../outside/disc.iso"), false},
      {"to the folder and into it", p("up-link/../game/sub/disc.iso"), true},
  });
}

// Clearing a folder that is itself a link removes the link alone and makes a folder in its
// place: a path through the link no longer leads where it did, a path to its target still does.
TEST_P(ClearingCheck, AFolderThatIsALinkGoesAlone) {
  folder("real-game");
  file("real-game/disc.iso");
  system.nodes.erase(p("rel/game"));
  link("rel/game", p("real-game"));
  std::vector<Case> cases = {
      {"through the link", p("rel/game/disc.iso"), true},
      {"the link itself", p("rel/game"), true},
      {"its target", p("real-game/disc.iso"), false},
  };
  if (!windows()) cases.push_back({"out of the link again", p("rel/game/../disc2.iso"), true});
  expect(cases);
}

// A bind mount gives a folder below game a second name that no link shows: what removal would
// delete is known by identity. (Windows gives a folder a second name only through a link.)
TEST_F(PosixClearing, ASecondNameForAFolderInsideCounts) {
  bind("t/mnt", "rel/game/sub");
  bind("t/whole", "rel/game");
  expect({
      {"the image by its second name", p("t/mnt/disc.iso"), true},
      {"the folder by its second name", p("t/mnt"), true},
      {"the folder itself by a second name", p("t/whole/a/b/disc.iso"), true},
      {"stepped out of the second name", p("t/whole/../../o/img.iso"), false},
  });
}

// Removal stops where something is mounted in the folder, so what the mount shows is not
// reached, except through the folder itself.
TEST_P(ClearingCheck, NothingBelowAMountInTheFolderCounts) {
  bind("rel/game/mnt", "outside");
  expect({
      {"the mounted folder by its own name", p("outside/disc.iso"), false},
      {"through the folder", p("rel/game/mnt/disc.iso"), true},
  });
}

// Wine follows its host's links but shows no target: where the link leads comes from the final
// path then.
TEST_P(ClearingCheck, ALinkWhoseTargetIsHiddenLeadsToItsFinalPath) {
  link("w-in", p("rel/game/a")).target_shown = false;
  link("w-out", p("outside")).target_shown = false;
  expect({
      {"into the folder", p("w-in/b/disc.iso"), true},
      {"outside", p("w-out/disc.iso"), false},
  });
  no_final_paths(p("rel"));
  expect(
      {{"into the folder, no final path", p("w-in/b/disc.iso"), "no final path for " + p("w-in")}});
}

// Without final paths the walk itself decides, as long as no link hides where it leads; a query
// that fails is never a "no".
TEST_P(ClearingCheck, WithoutFinalPathsTheWalkDecides) {
  no_final_paths(p("rel"));
  no_final_paths(p("a-link"));
  expect({
      {"three levels deep", p("rel/game/a/b/disc.iso"), true},
      {"through a link in the folder", p("rel/game/dlink/disc.iso"), true},
      {"the folder itself", p("rel/game"), true},
      {"a link whose target is shown", p("a-link/b/disc.iso"), true},
      {"outside, in plain folders", p("outside/disc.iso"), false},
  });
}

TEST_F(WindowsClearing, TheRootWithoutAFinalPath) {
  no_final_paths("\\\\?\\");
  // Another volume holds nothing of game\ but through a link; the same volume cannot tell.
  expect({
      {"another volume", D + "disc.iso", false},
      {"the same volume", p("outside/disc.iso"), "no final path for " + p("")},
  });
}

// Under wine Z:\ shows the prefix's C:\ drive again, with a volume serial of its own: the final
// path names C:, and without one the file index gives the folder away.
TEST_F(WindowsClearing, TheFolderUnderAnotherDriveLetter) {
  const std::string z = "\\\\?\\Z:\\";
  const std::string drive_c = z + "pfx\\drive_c";
  add(z, StandInSystem::make(StandInSystem::Type::folder, {9, 0, next_index++}));
  add(z + "pfx", StandInSystem::make(StandInSystem::Type::folder, {9, 0, next_index++}));
  add(drive_c,
      StandInSystem::make(StandInSystem::Type::folder, {9, 0, system.nodes.at(p("")).id.file_low}));
  for (std::string_view rel :
       {"rel", "rel/game", "rel/game/a", "rel/game/a/b", "rel/game/a/b/disc.iso"}) {
    StandInSystem::Node node = system.nodes.at(p(rel));
    node.id.volume = 9;
    node.real = p(rel);
    add(drive_c + "\\" + relative(rel), node);
  }
  const std::string image = drive_c + "\\rel\\game\\a\\b\\disc.iso";
  expect({{"with final paths", image, true}});
  no_final_paths(z);
  expect({{"without final paths", image, true}});
}

TEST_P(ClearingCheck, AQueryThatFailsIsNeverANo) {
  struct Failing {
    std::string unreadable, path;
  } cases[] = {
      {p("outside/disc.iso"), p("outside/disc.iso")},
      {p("outside"), p("outside/disc.iso")},
      {p(""), p("outside/disc.iso")},
      // A folder on the way to where the link leads.
      {p("rel"), p("a-link/b/disc.iso")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unreadable);
    system.unreadable = {c.unreadable};
    EXPECT_EQ(check(c.path), Answer("cannot read " + c.unreadable));
    no_final_paths(p(""));
    EXPECT_TRUE(std::holds_alternative<std::string>(check(c.path)));
    system.unreadable.clear();
    SetUp();
  }
  // A link that leads round in a circle.
  link("loop1", p("loop2"));
  link("loop2", p("loop1"));
  EXPECT_EQ(check(p("loop1/disc.iso")), Answer("too many links on the way to " + p("loop1")));
}

TEST_F(PosixClearing, AFolderBelowThatCannotBeListedIsNeverANo) {
  system.unreadable = {p("rel/game/a/b")};
  EXPECT_EQ(check(p("outside/disc.iso")), Answer("cannot read " + p("rel/game/a/b")));
}

TEST(ClearingWindows, WhichReparsePointsAreLinks) {
  constexpr std::uint32_t FOLDER = 0x10, ARCHIVE = 0x20, REPARSE = 0x400;
  struct Case {
    std::uint32_t attributes, tag;
    bool link;
  } cases[] = {
      {FOLDER, 0, false},
      {FOLDER | REPARSE, 0xA000000C, true},  // a symbolic link
      {FOLDER | REPARSE, 0xA0000003, true},  // a junction or a volume mounted on a folder
      {ARCHIVE | REPARSE, 0xA000000C, true},
      {FOLDER | REPARSE, 0, true},             // a link of wine's host
      {FOLDER | REPARSE, 0x9000001A, false},   // a cloud placeholder
      {ARCHIVE | REPARSE, 0x80000013, false},  // a deduplicated file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.attributes) + " " + std::to_string(c.tag));
    EXPECT_EQ(clearing::windows_entry_is_link(c.attributes, c.tag), c.link);
  }
}

TEST(ClearingWindows, LinkTargetsAsPaths) {
  struct Case {
    std::string substitute;
    bool relative;
    std::optional<std::string> path;
  } cases[] = {
      {"\\??\\C:\\games\\kzm4", false, "\\\\?\\C:\\games\\kzm4"},
      {"\\??\\UNC\\srv\\share\\x", false, "\\\\?\\UNC\\srv\\share\\x"},
      {"\\??\\Volume{0b1f}\\", false, "\\\\?\\Volume{0b1f}\\"},
      {"..\\game\\a", true, "..\\game\\a"},
      {"a", true, "a"},
      {"\\games", true, std::nullopt},  // rooted on the drive of whatever holds it
      {"C:games", true, std::nullopt},
      {"C:\\games", false, std::nullopt},
      {"", true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.substitute);
    EXPECT_EQ(clearing::windows_link_path(c.substitute, c.relative), c.path);
  }
}

}  // namespace
