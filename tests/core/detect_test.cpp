// Tests of game build detection, the build check, path repair and the start-up sequence.
#include "kzm4/detect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kzm4/settings.h"
#include "kzm4/text.h"
#include "platform/fs.h"
#include "test_support.h"

namespace kzm4 {
namespace {

using test::TempDir;

// Relative build paths in the form native() expects: the part before '|' is joined as one piece,
// so its forward slash stays.
constexpr const char* LEAN_BUILD = "out/build|win-amd64-relwithdebinfo-lean/kzm4retail.exe";
constexpr const char* DEV_BUILD = "out/build|win-amd64-relwithdebinfo/kzm4retail.exe";

// `root` followed by the platform's separator and `rel`, in which '|' stands for the separator
// that a join puts in; forward slashes of the relative parts stay as they are.
std::string native(const std::string& root, std::string_view rel) {
  // An empty relative path stands for "none found" and maps to "" to match an empty detected slot.
  // For example, on POSIX with root "/t", LEAN_BUILD becomes
  // "/t/out/build/win-amd64-relwithdebinfo-lean/kzm4retail.exe"; on Windows the '|' becomes '\\'
  // while the other slashes stay.
  if (rel.empty()) return "";
  const char sep = test::on_windows() ? '\\' : '/';
  std::string out = root + sep;
  for (char c : rel) out += c == '|' ? sep : c;
  return out;
}

// Makes `folder` the current folder for the scope.
class CurrentFolder {
 public:
  // The current folder belongs to the whole process, so it is saved before changing and restored
  // by the destructor when the scope ends.
  explicit CurrentFolder(const std::string& folder) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(test::fs_path(folder));
  }
  ~CurrentFolder() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

// An entry of a folder layout: "d:path" makes a folder, "f:path" a file (paths relative to the
// fixture's root, forward slashes).
void build_layout(const TempDir& root, const std::vector<std::string>& entries) {
  // substr(2) skips the "d:" or "f:" prefix. Any prefix other than 'd' makes a file holding "x",
  // so every entry needs at least two characters.
  for (const std::string& entry : entries) {
    std::string path = root / entry.substr(2);
    if (entry[0] == 'd') {
      test::make_dirs(path);
    } else {
      test::write_text(path, "x");
    }
  }
}

struct LayoutCase {
  const char* name;
  std::vector<std::string> entries;
  // Expected paths use the native() form, so empty strings mean the slot must come back empty.
  std::string lean_exe, dev_exe, data_root;  // relative to the root as in native(); "" = none
};

// The launcher folder is always top/L, so "top" is its parent and the root its grandparent.
TEST(DetectPaths, FindsEachSlotByOrderAndNearestFolder) {
  const std::string l_lean = std::string("top|L|") + LEAN_BUILD;
  // The search for each slot goes launcher folder, then parent, then grandparent. Within one
  // folder, the executable next to the launcher beats its build folder, and game beats
  // KZM4_Retail_Rev1. Any entry with the executable's name counts, but a data root must be a
  // folder.
  const std::vector<LayoutCase> cases = {
      {"nothing anywhere", {"d:top/L", "f:top/L/readme.txt"}, "", "", ""},
      {"next to the launcher beats its own build folder",
       {"f:top/L/kzm4retail.exe", "f:top/L/out/build/win-amd64-relwithdebinfo-lean/kzm4retail.exe",
        "f:top/L/dev/kzm4retail.exe", "f:top/L/out/build/win-amd64-relwithdebinfo/kzm4retail.exe"},
       "top|L|kzm4retail.exe",
       "top|L|dev/kzm4retail.exe",
       ""},
      {"game beats KZM4_Retail_Rev1 next to it and above",
       {"d:top/L/game", "d:top/L/KZM4_Retail_Rev1", "d:top/KZM4_Retail_Rev1"},
       "",
       "",
       "top|L|game"},
      {"the launcher folder's build folder is searched first",
       {"f:top/L/out/build/win-amd64-relwithdebinfo-lean/kzm4retail.exe",
        "f:top/out/build/win-amd64-relwithdebinfo-lean/kzm4retail.exe"},
       l_lean,
       "",
       ""},
      {"parent beats grandparent",
       {"d:top/L", "f:top/out/build/win-amd64-relwithdebinfo-lean/kzm4retail.exe",
        "f:out/build/win-amd64-relwithdebinfo-lean/kzm4retail.exe",
        "f:top/out/build/win-amd64-relwithdebinfo/kzm4retail.exe",
        "f:out/build/win-amd64-relwithdebinfo/kzm4retail.exe", "d:top/KZM4_Retail_Rev1",
        "d:KZM4_Retail_Rev1"},
       std::string("top|") + LEAN_BUILD,
       std::string("top|") + DEV_BUILD,
       "top|KZM4_Retail_Rev1"},
      {"grandparent when nothing is nearer",
       {"d:top/L", "f:out/build/win-amd64-relwithdebinfo/kzm4retail.exe", "d:KZM4_Retail_Rev1"},
       "",
       DEV_BUILD,
       "KZM4_Retail_Rev1"},
      {"a folder named kzm4retail.exe counts, a file named game does not",
       {"d:top/L/kzm4retail.exe", "f:top/L/game", "f:top/KZM4_Retail_Rev1", "d:KZM4_Retail_Rev1"},
       "top|L|kzm4retail.exe",
       "",
       "KZM4_Retail_Rev1"},
      {"slots are filled independently",
       {"f:top/out/build/win-amd64-relwithdebinfo-lean/kzm4retail.exe",
        "f:top/L/dev/kzm4retail.exe", "d:top/L/game"},
       std::string("top|") + LEAN_BUILD,
       "top|L|dev/kzm4retail.exe",
       "top|L|game"},
      {"a build folder next to the data folder above",
       {"d:top/L", "f:top/L/out/build/win-amd64-relwithdebinfo/kzm4retail.exe",
        "d:top/KZM4_Retail_Rev1/x"},
       "",
       std::string("top|L|") + DEV_BUILD,
       "top|KZM4_Retail_Rev1"},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh root, so files from one layout cannot satisfy another.
    TempDir root("kzm4-detect");
    // Stops the case if anything outside the fixture could be detected, since results would then
    // not depend on the layout alone.
    ASSERT_TRUE(test::nothing_detectable_above(root));
    build_layout(root, c.entries);
    // The launcher folder is passed in native form, and every expectation is built the same way.
    DetectedPaths found = detect_paths(native(root.path(), "top|L"));
    EXPECT_EQ(found.lean_exe, native(root.path(), c.lean_exe));
    EXPECT_EQ(found.dev_exe, native(root.path(), c.dev_exe));
    EXPECT_EQ(found.data_root, native(root.path(), c.data_root));
  }
}

// Detected paths are the folder text as passed plus joined names: a trailing separator is not
// doubled, and on Windows typed forward slashes survive while joins add backslashes.
TEST(DetectPaths, KeepsTheFolderTextAsGiven) {
  TempDir root("kzm4-detect");
  build_layout(root, {"f:L/kzm4retail.exe", "d:L/game"});
  // A trailing separator gets no second one.
  const std::string folder = root.path() + (test::on_windows() ? "\\L\\" : "/L/");
  DetectedPaths found = detect_paths(folder);
  EXPECT_EQ(found.lean_exe, folder + "kzm4retail.exe");
  EXPECT_EQ(found.data_root, folder + "game");
  if (test::on_windows()) {
    // Forward slashes typed into the folder stay; joins add backslashes.
    const std::string mixed = root.path() + "/L";
    EXPECT_EQ(detect_paths(mixed).lean_exe, mixed + "\\kzm4retail.exe");
  }
}

// A byte that is not valid UTF-8 in a POSIX folder name comes back replaced, as the expected
// string shows, so the returned path is valid UTF-8.
TEST(DetectPaths, FolderNameThatIsNotTextComesBackAsValidUtf8) {
  if (test::on_windows()) GTEST_SKIP() << "Windows names are always text";
  TempDir root("kzm4-detect");
  const std::string odd = root / "bad\xff name";
  test::make_dirs(odd + "/game");
  DetectedPaths found = detect_paths(odd);
  EXPECT_EQ(found.data_root, root.path() + "/bad\xEF\xBF\xBD name/game");
  EXPECT_TRUE(is_valid_utf8(found.data_root));
}

// has_build needs the play executable to exist, and a developer build never replaces it, even when
// chosen. The data folder text must also be non-empty and hold a default.xex entry, of any kind,
// including a folder.
TEST(HasBuild, NeedsThePlayExecutableAndDefaultXexInTheDataFolder) {
  TempDir root("kzm4-build");
  build_layout(root, {"f:rel/kzm4retail.exe", "f:rel/dev/kzm4retail.exe", "f:rel/game/default.xex",
                      "d:rel/empty", "d:rel/odd/default.xex", "f:cwd/default.xex"});
  const std::string exe = root / "rel/kzm4retail.exe";
  const std::string dev = root / "rel/dev/kzm4retail.exe";
  const std::string data = root / "rel/game";

  struct Case {
    const char* name;
    Config config;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"complete", {exe, "", data, false, {}}, true},
      {"default.xex of any kind", {exe, "", root / "rel/odd", false, {}}, true},
      {"no play executable", {"", dev, data, false, {}}, false},
      {"only a developer build, even chosen", {"", dev, data, true, {}}, false},
      {"play executable gone", {root / "rel/gone.exe", dev, data, true, {}}, false},
      {"empty data folder text", {exe, "", "", false, {}}, false},
      {"data folder without default.xex", {exe, "", root / "rel/empty", false, {}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(has_build(c.config), c.expected);
  }

  // default.xex in the current folder does not stand in for an empty data folder text.
  CurrentFolder cwd(root / "cwd");
  // With default.xex in the current folder, "" still fails while "." succeeds, so empty text is
  // never resolved against the current folder.
  EXPECT_FALSE(has_build(Config{exe, "", "", false, {}}));
  EXPECT_TRUE(has_build(Config{exe, "", ".", false, {}}));
}

// A path is replaced only when it is empty or names nothing on disk, and it takes the detected
// value even when that is empty. use_dev is dropped when dev_exe ends up empty. The result is true
// only when a path string changed.
TEST(ApplyDetectedPaths, RepairsOnlyPathsThatNameNothing) {
  TempDir root("kzm4-repair");
  build_layout(root, {"f:a/kzm4retail.exe", "f:a/dev/kzm4retail.exe", "d:a/game",
                      "f:b/kzm4retail.exe", "f:b/dev/kzm4retail.exe", "d:b/game"});
  const std::string a_lean = root / "a/kzm4retail.exe", a_dev = root / "a/dev/kzm4retail.exe",
                    a_data = root / "a/game";
  const std::string b_lean = root / "b/kzm4retail.exe", b_dev = root / "b/dev/kzm4retail.exe",
                    b_data = root / "b/game";
  const std::string gone = root / "gone/kzm4retail.exe";
  const std::map<std::string, std::string> game = {{"fullscreen", "false"}};

  struct Case {
    const char* name;
    Config before;
    DetectedPaths detected;
    Config after;
    bool changed;
  };
  const std::vector<Case> cases = {
      {"existing paths stay",
       {a_lean, a_dev, a_data, true, game},
       {b_lean, b_dev, b_data},
       {a_lean, a_dev, a_data, true, game},
       false},
      {"stale developer path cleared and its choice dropped",
       {a_lean, gone, a_data, true, game},
       {a_lean, "", a_data},
       {a_lean, "", a_data, false, game},
       true},
      {"empty and nothing detected",
       {"", a_dev, a_data, false, game},
       {"", a_dev, a_data},
       {"", a_dev, a_data, false, game},
       false},
      {"stale and empty paths take what was found",
       {gone, gone, "", true, game},
       {b_lean, b_dev, b_data},
       {b_lean, b_dev, b_data, true, game},
       true},
      {"a stale path equal to the detected one is no change",
       {gone, a_dev, a_data, false, game},
       {gone, "", ""},
       {gone, a_dev, a_data, false, game},
       false},
      {"dropping the developer choice alone is no change",
       {a_lean, "", a_data, true, game},
       {a_lean, "", a_data},
       {a_lean, "", a_data, false, game},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Config config = c.before;
    EXPECT_EQ(apply_detected_paths(config, c.detected), c.changed);
    EXPECT_EQ(config, c.after);
  }
}

// The release folder rel holds the play executable and game, and the developer build sits in its
// parent's out/build. Detection from rel must therefore climb one level to fill dev_exe.
class PrepareConfig : public ::testing::Test {
 protected:
  PrepareConfig() {
    build_layout(root_, {"f:rel/kzm4retail.exe", "d:rel/game",
                         "f:out/build/"
                         "win-amd64-relwithdebinfo/"
                         "kzm4retail.exe"});
  }
  void SetUp() override { ASSERT_TRUE(test::nothing_detectable_above(root_)); }
  std::string folder() const { return root_ / "rel"; }

  // root_ is built before the constructor body runs, so build_layout can write into it.
  TempDir root_{"kzm4-prepare"};
};

// With no saved configuration, the paths are detected, use_dev is off and game holds exactly each
// setting's default. prepare_config writes no launcher.json.
TEST_F(PrepareConfig, FreshReleaseFolderGetsDetectedPathsAndEveryDefault) {
  Config config = prepare_config(folder());
  EXPECT_EQ(config.lean_exe, native(root_.path(), "rel|kzm4retail.exe"));
  EXPECT_EQ(config.dev_exe, native(root_.path(), DEV_BUILD));
  EXPECT_EQ(config.data_root, native(root_.path(), "rel|game"));
  EXPECT_FALSE(config.use_dev);
  std::map<std::string, std::string> defaults;
  for (const Setting& row : all_settings()) defaults[std::string(row.key)] = row.default_value;
  EXPECT_EQ(defaults.size(), 34u);
  EXPECT_EQ(config.game, defaults);
  // Nothing is saved.
  EXPECT_FALSE(platform::path_exists(root_ / "rel/launcher.json"));
}

// Unlike apply_detected_paths, prepare_config keeps a stored path that names nothing and fills
// only the empty ones. Stored game values stay as they are, even unknown keys and odd values. The
// count is 35 because the 34 defaults are joined by the one unknown key.
TEST_F(PrepareConfig, StoredValuesStayAndOnlyEmptyPathsAreFilled) {
  Config stored;
  stored.lean_exe = root_ / "moved/kzm4retail.exe";  // names nothing
  stored.use_dev = true;
  stored.game = {{"monitor", "9"}, {"no_such_setting", "1"}, {"present_effect", "sepia"}};
  save_config(folder(), stored);

  Config config = prepare_config(folder());
  EXPECT_EQ(config.lean_exe, stored.lean_exe);
  EXPECT_EQ(config.dev_exe, native(root_.path(), DEV_BUILD));
  EXPECT_EQ(config.data_root, native(root_.path(), "rel|game"));
  EXPECT_TRUE(config.use_dev);
  EXPECT_EQ(config.game.size(), 35u);
  EXPECT_EQ(config.game["monitor"], "9");
  EXPECT_EQ(config.game["present_effect"], "sepia");
  EXPECT_EQ(config.game["no_such_setting"], "1");
  EXPECT_EQ(config.game["resolution_scale"], "2");
}

// The developer choice survives even though no developer build is found and dev_exe stays empty.
TEST_F(PrepareConfig, DeveloperChoiceStaysWithoutADeveloperBuild) {
  TempDir bare("kzm4-prepare");
  Config stored;
  stored.use_dev = true;
  save_config(bare.path(), stored);
  Config config = prepare_config(bare.path());
  EXPECT_TRUE(config.use_dev);
  EXPECT_EQ(config.dev_exe, "");
}

}  // namespace
}  // namespace kzm4
