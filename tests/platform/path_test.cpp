// Path text rules of both flavours, checked on every host, and the host's own choice.
#include "platform/path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using Text = std::optional<std::string>;
// NONE marks a part the path lacks; it is distinct from an empty string, which is what "a" gets as
// its parent.
const Text NONE = std::nullopt;

// One join: the base, the part added to it, and the exact text expected, where the part's own
// separators are kept as given.
struct JoinCase {
  const char* base;
  const char* part;
  const char* joined;
};

// Expected results for one path; each field is NONE where that path has no such part.
struct SplitCase {
  const char* path;
  Text parent;
  Text file_name;
  Text stem;
  Text extension;
};

// A separator goes between base and part only when the base is non-empty and does not already end
// in one. A bare drive such as "C:" or "z:" gets none, because it is drive-relative. "1:" is no
// drive letter, so it gets '\' like any other name.
const JoinCase WIN_JOINS[] = {
    {"C:\\Kzm", "dev/kzm4retail.exe", "C:\\Kzm\\dev/kzm4retail.exe"},
    {"C:\\out/build", "win-amd64-relwithdebinfo-lean/kzm4retail.exe",
     "C:\\out/build\\win-amd64-relwithdebinfo-lean/kzm4retail.exe"},
    {"", "launcher.json", "launcher.json"},
    {"C:\\", "game", "C:\\game"},
    {"C:/Kzm/", "game", "C:/Kzm/game"},
    {"C:", "game", "C:game"},
    {"z:", "game", "z:game"},
    {"1:", "game", "1:\\game"},  // no drive letter
    {"\\\\server\\share", "x", "\\\\server\\share\\x"},
    {"C:\\Temp\\", "KZM4Launcher/kzm4.log", "C:\\Temp\\KZM4Launcher/kzm4.log"},
    {"\\\\?\\C:\\Kzm", "game", "\\\\?\\C:\\Kzm\\game"},
    {"\\\\?\\C:\\", "game", "\\\\?\\C:\\game"},
    {"\\\\?\\UNC\\srv\\share", "x", "\\\\?\\UNC\\srv\\share\\x"},
    {"\\\\?\\UNC\\srv\\share\\", "x", "\\\\?\\UNC\\srv\\share\\x"},
};

// Only '/' separates here, so "a\\" still gets a '/' after it and "C:" is an ordinary name.
const JoinCase POSIX_JOINS[] = {
    {"/opt/kzm", "dev/kzm4retail.exe", "/opt/kzm/dev/kzm4retail.exe"},
    {"", "launcher.json", "launcher.json"},
    {"/", "tmp", "/tmp"},
    {"/tmp/", "KZM4Launcher/kzm4.log", "/tmp/KZM4Launcher/kzm4.log"},
    {"a\\", "b", "a\\/b"},  // a backslash is an ordinary character here
    {"C:", "b", "C:/b"},
};

// Roots (drive root, bare drive, share with or without its trailing '\', lone '\', empty path)
// have no parent and no name. Doubled and trailing separators and "." are skipped, so "C:\\a\\."
// splits like "C:\\a". A trailing ".." has a parent but no name. A leading dot is no extension,
// and "a." has an empty extension rather than NONE.
const SplitCase WIN_SPLITS[] = {
    {"C:\\a\\b", "C:\\a", "b", "b", NONE},
    {"C:\\a", "C:\\", "a", "a", NONE},
    {"C:\\", NONE, NONE, NONE, NONE},
    {"C:", NONE, NONE, NONE, NONE},
    {"C:a", "C:", "a", "a", NONE},
    {"C:\\a\\", "C:\\", "a", "a", NONE},
    {"C:\\a\\b\\\\", "C:\\a", "b", "b", NONE},
    {"C:/a/b", "C:/a", "b", "b", NONE},
    {"C:\\Kzm\\dev/kzm4retail.exe", "C:\\Kzm\\dev", "kzm4retail.exe", "kzm4retail", "exe"},
    {"\\\\server\\share", NONE, NONE, NONE, NONE},
    {"\\\\server\\share\\", NONE, NONE, NONE, NONE},
    {"\\\\server\\share\\x", "\\\\server\\share\\", "x", "x", NONE},
    {"//server/share/x/y.txt", "//server/share/x", "y.txt", "y", "txt"},
    {"\\a", "\\", "a", "a", NONE},
    {"\\", NONE, NONE, NONE, NONE},
    {"a", "", "a", "a", NONE},
    {"", NONE, NONE, NONE, NONE},
    {"a\\\\b", "a", "b", "b", NONE},
    {"C:\\a\\.\\b", "C:\\a", "b", "b", NONE},
    {"C:\\a\\.", "C:\\", "a", "a", NONE},
    {"C:\\Kzm\\..", "C:\\Kzm", NONE, NONE, NONE},
    {"..", "", NONE, NONE, NONE},
    {".\\a", ".", "a", "a", NONE},
    {".", "", NONE, NONE, NONE},
    {"C:\\Users\\.bashrc", "C:\\Users", ".bashrc", ".bashrc", NONE},
    {"a.b.c", "", "a.b.c", "a.b", "c"},
    {"a.", "", "a.", "a", ""},
    {"C:\\dir.d\\file", "C:\\dir.d", "file", "file", NONE},
    {"C:\\Ünïcödé\\ゲーム.exe", "C:\\Ünïcödé", "ゲーム.exe", "ゲーム", "exe"},
    // Verbatim: the prefix and its drive or share are one head, and only '\' separates.
    {"\\\\?\\C:\\a\\b.txt", "\\\\?\\C:\\a", "b.txt", "b", "txt"},
    {"\\\\?\\C:\\a", "\\\\?\\C:\\", "a", "a", NONE},
    {"\\\\?\\C:\\", NONE, NONE, NONE, NONE},
    {"\\\\?\\C:", NONE, NONE, NONE, NONE},
    {"\\\\?\\C:\\a/b", "\\\\?\\C:\\", "a/b", "a/b", NONE},
    {"\\\\?\\UNC\\srv\\share\\x\\y.txt", "\\\\?\\UNC\\srv\\share\\x", "y.txt", "y", "txt"},
    {"\\\\?\\UNC\\srv\\share\\x", "\\\\?\\UNC\\srv\\share\\", "x", "x", NONE},
    {"\\\\?\\UNC\\srv\\share\\", NONE, NONE, NONE, NONE},
    {"\\\\?\\UNC\\srv\\share", NONE, NONE, NONE, NONE},
    {"\\\\?\\UNC\\srv/x\\share", NONE, NONE, NONE, NONE},
    {"\\\\?\\Volume{1}\\a", "\\\\?\\Volume{1}\\", "a", "a", NONE},
};

// The same rules with '/' alone: "//a" has the root "/" as its parent, and a backslash is just a
// character, so "C:\\x\\y.txt" is one relative name.
const SplitCase POSIX_SPLITS[] = {
    {"/a/b", "/a", "b", "b", NONE},
    {"/a", "/", "a", "a", NONE},
    {"/", NONE, NONE, NONE, NONE},
    {"/a/b/", "/a", "b", "b", NONE},
    {"//a", "/", "a", "a", NONE},
    {"a//b", "a", "b", "b", NONE},
    {"/a/./b", "/a", "b", "b", NONE},
    {"a", "", "a", "a", NONE},
    {"", NONE, NONE, NONE, NONE},
    {"/opt/kzm/..", "/opt/kzm", NONE, NONE, NONE},
    {"./a", ".", "a", "a", NONE},
    {"/home/me/.bashrc", "/home/me", ".bashrc", ".bashrc", NONE},
    {"/opt/kzm4retail.exe", "/opt", "kzm4retail.exe", "kzm4retail", "exe"},
    {"a.b.c", "", "a.b.c", "a.b", "c"},
    {"C:\\x\\y.txt", "", "C:\\x\\y.txt", "C:\\x\\y", "txt"},  // no drive, no backslash rule
};

// The array size is a template parameter so each table passes whole. The trace labels any failure
// with base + part.
template <size_t N, class Join>
void check_joins(const JoinCase (&cases)[N], Join join) {
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.part);
    EXPECT_EQ(join(c.base, c.part), c.joined);
  }
}

// All four functions run on the same path and compare as optionals, so NONE and "" are told apart.
template <size_t N, class Parent, class Name, class Stem, class Extension>
void check_splits(const SplitCase (&cases)[N], Parent parent, Name name, Stem stem,
                  Extension extension) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(parent(c.path), c.parent);
    EXPECT_EQ(name(c.path), c.file_name);
    EXPECT_EQ(stem(c.path), c.stem);
    EXPECT_EQ(extension(c.path), c.extension);
  }
}

TEST(PathRules, WindowsJoin) { check_joins(WIN_JOINS, platform::win_path::join); }

TEST(PathRules, PosixJoin) { check_joins(POSIX_JOINS, platform::posix_path::join); }

TEST(PathRules, WindowsSplit) {
  using namespace platform::win_path;
  // The using-directive makes these names the Windows flavour's functions.
  check_splits(WIN_SPLITS, parent, file_name, stem, extension);
}

TEST(PathRules, PosixSplit) {
  using namespace platform::posix_path;
  check_splits(POSIX_SPLITS, parent, file_name, stem, extension);
}

// Walking up from a deep path ends at the root, as the detection of build folders does.
TEST(PathRules, ParentsEndAtTheRoot) {
  // The parent function to follow, and the chain it must give: the starting path, then each parent
  // up to the root.
  struct Case {
    std::optional<std::string> (*parent)(std::string_view);
    std::vector<std::string> walk;
  } cases[] = {
      {platform::win_path::parent, {"C:\\a\\b", "C:\\a", "C:\\"}},
      {platform::win_path::parent,
       {"\\\\srv\\share\\a\\b", "\\\\srv\\share\\a", "\\\\srv\\share\\"}},
      {platform::win_path::parent, {"\\\\?\\C:\\a\\b", "\\\\?\\C:\\a", "\\\\?\\C:\\"}},
      {platform::win_path::parent,
       {"\\\\?\\UNC\\srv\\share\\a\\b", "\\\\?\\UNC\\srv\\share\\a", "\\\\?\\UNC\\srv\\share\\"}},
      {platform::posix_path::parent, {"/a/b", "/a", "/"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.walk[0]);
    std::vector<std::string> seen;
    // The parent is followed until it gives nullopt. The size bound stops after walk.size()+1
    // entries, so a parent that never ends fails the comparison instead of looping forever.
    for (Text at = c.walk[0]; at && seen.size() <= c.walk.size(); at = c.parent(*at)) {
      seen.push_back(*at);
    }
    EXPECT_EQ(seen, c.walk);
  }
}

// The verbatim form of full paths; what is verbatim already, or not full, stays as it is.
TEST(PathRules, WindowsVerbatim) {
  // Fully qualified drive and UNC paths get the "\\\\?\\" prefix (UNC as "\\\\?\\UNC\\"), and
  // "\\\\.\\" is rewritten to it. Drive-relative, rooted-without-drive and relative paths come
  // back unchanged.
  const struct {
    const char* path;
    const char* verbatim;
  } cases[] = {
      {"C:\\Kzm\\game", "\\\\?\\C:\\Kzm\\game"},
      {"C:\\", "\\\\?\\C:\\"},
      {"\\\\srv\\share\\x", "\\\\?\\UNC\\srv\\share\\x"},
      {"\\\\.\\C:\\x", "\\\\?\\C:\\x"},
      {"\\\\?\\C:\\x", "\\\\?\\C:\\x"},
      {"\\\\?\\UNC\\srv\\share\\x", "\\\\?\\UNC\\srv\\share\\x"},
      {"C:\\game. \\..\\x", "\\\\?\\C:\\game. \\..\\x"},  // nothing folded or trimmed
      {"C:x", "C:x"},
      {"C:", "C:"},
      {"\\x", "\\x"},
      {"game\\x", "game\\x"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(platform::win_path::verbatim(c.path), c.verbatim);
  }
}

// A path's head and components, "." dropped and ".." kept: what a walk that resolves a path one
// entry at a time takes.
TEST(PathRules, HeadAndComponents) {
  // A split function, the path, and the head and names it must give. ".." is kept rather than
  // cancelled against the name before it.
  struct Case {
    platform::PathParts (*split)(std::string_view);
    std::string path;
    platform::PathParts parts;
  } cases[] = {
      {platform::posix_path::split, "/a/./b//../c/", {"/", {"a", "b", "..", "c"}}},
      {platform::posix_path::split, "./a/..", {"", {"a", ".."}}},
      {platform::posix_path::split, "/", {"/", {}}},
      {platform::win_path::split, "C:\\a/b\\..", {"C:\\", {"a", "b", ".."}}},
      {platform::win_path::split, "\\\\?\\C:\\a. \\b/c", {"\\\\?\\C:\\", {"a. ", "b/c"}}},
      {platform::win_path::split, "\\\\?\\UNC\\srv\\share\\x", {"\\\\?\\UNC\\srv\\share\\", {"x"}}},
      {platform::win_path::split, "\\\\?\\Volume{1}\\x", {"\\\\?\\Volume{1}\\", {"x"}}},
      {platform::win_path::split, "\\\\srv\\share\\x", {"\\\\srv\\share\\", {"x"}}},
      {platform::win_path::split, "..\\game\\a", {"", {"..", "game", "a"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    platform::PathParts parts = c.split(c.path);
    EXPECT_EQ(parts.head, c.parts.head);
    EXPECT_EQ(parts.names, c.parts.names);
  }
}

// The same calls give the Windows answer or the POSIX one depending on the host. Stem, extension
// and the parent of "/" agree on both.
TEST(PathRules, NativeFunctionsUseTheHostFlavour) {
  bool win = kzm4::test::on_windows();
  EXPECT_EQ(platform::path_join("C:\\Kzm", "dev/kzm4retail.exe"),
            win ? "C:\\Kzm\\dev/kzm4retail.exe" : "C:\\Kzm/dev/kzm4retail.exe");
  EXPECT_EQ(platform::path_join("C:", "x"), win ? "C:x" : "C:/x");
  // On POSIX "dir\\file.exe" has no separator, so its parent is "" and its file name is the whole
  // text.
  EXPECT_EQ(platform::path_parent("dir\\file.exe"), win ? Text("dir") : Text(""));
  EXPECT_EQ(platform::path_file_name("dir\\file.exe"), win ? "file.exe" : "dir\\file.exe");
  EXPECT_EQ(platform::path_stem("/opt/kzm4retail.exe"), "kzm4retail");
  EXPECT_EQ(platform::path_extension("/opt/kzm4retail.exe"), "exe");
  EXPECT_EQ(platform::path_parent("/"), NONE);
}

}  // namespace
