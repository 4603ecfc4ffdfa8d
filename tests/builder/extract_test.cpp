// The extraction step: reuse, the bare default.xex, extract-xiso with progress, flattening.
#include "kzm4/builder/extract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "extract_fixture.h"
#include "extract_internal.h"
#include "fake_tools.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "test_support.h"

namespace {

using namespace kzm4::test::extract;
namespace fs = std::filesystem;
using kzm4::builder::extract_iso;
using kzm4::builder::USA_REV1_XEX_SIZE;
using kzm4::test::fs_path;
using kzm4::test::make_link;
using kzm4::test::TempDir;

TEST_F(ExtractTest, CompleteGameFolderIsReused) {
  struct Case {
    std::string name;
    std::uintmax_t xex_size;
    std::vector<std::string> files, folders;
    bool reusable;
  } cases[] = {
      {"xex and movies.afs", USA_REV1_XEX_SIZE, {"movies.afs"}, {}, true},
      {"letter case of the extension", USA_REV1_XEX_SIZE, {"MOVIES.AFS"}, {}, true},
      {"a folder with the extension", USA_REV1_XEX_SIZE, {}, {"data.afs"}, true},
      {"no extension before the dot", USA_REV1_XEX_SIZE, {".afs", "movies.afs.bak"}, {}, false},
      {"afs one level down", USA_REV1_XEX_SIZE, {"sub/x.afs"}, {}, false},
      {"one byte short", USA_REV1_XEX_SIZE - 1, {"movies.afs"}, {}, false},
      {"one byte long", USA_REV1_XEX_SIZE + 1, {"movies.afs"}, {}, false},
      {"no afs", USA_REV1_XEX_SIZE, {}, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(fs_path(program));
    make_file(game_path("default.xex"), c.xex_size);
    for (const auto& f : c.files) kzm4::test::write_text(game_path(f), "a");
    for (const auto& f : c.folders) kzm4::test::make_dirs(game_path(f));
    EXPECT_EQ(kzm4::builder::game_folder_reusable(program), c.reusable);
    EXPECT_EQ(kzm4::builder::xex_size_ok(program), c.xex_size == USA_REV1_XEX_SIZE);
  }
  // Reused for any image path, also none or a missing one, and nothing is touched.
  fs::remove_all(fs_path(program));
  make_file(game_path("default.xex"), USA_REV1_XEX_SIZE);
  kzm4::test::write_text(game_path("movies.afs"), "a");
  for (std::string_view path : {std::string_view(), std::string_view("missing.iso")}) {
    sink.reports.clear();
    auto result = extract(path);
    ASSERT_TRUE(result.ok()) << result.error().text;
    EXPECT_EQ(result.value(), game_path("default.xex"));
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].message, "Using the game\\ folder already extracted here.");
    EXPECT_FLOAT_EQ(sink.reports[0].fraction, 0.35f);
  }
}

TEST_F(ExtractTest, RefusalsBeforeGameIsTouched) {
  kzm4::test::write_text(game_path("keep.txt"), "keep");
  kzm4::test::write_text(game_path("dump.iso"), "player's own");
  kzm4::test::write_text(game_path("sub/default.xex"), "player's own");
  struct Case {
    std::string image, text;
  } cases[] = {
      {"", "No such file: "},
      {dir / "missing.iso", "No such file: " + (dir / "missing.iso")},
      {game_path("dump.iso"), game_path("dump.iso") + INSIDE_GAME},
      {game_path("sub/../sub/default.xex"), game_path("sub/../sub/default.xex") + INSIDE_GAME},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    auto result = extract(c.image);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text, c.text);
    EXPECT_EQ(kzm4::test::read_text(game_path("keep.txt")), "keep");
  }
  if (kzm4::test::on_windows()) {
    std::string other_case = platform::path_join(platform::path_join(program, "GAME"), "dump.iso");
    auto result = extract(other_case);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().text.starts_with(other_case + " is inside game\\"));
  }
  EXPECT_TRUE(sink.reports.empty());
}

// The player's image spelt through links on either side of game\ is still inside it, and so is
// a path through a link that clearing removes. The program folder comes resolved (from the
// running executable), the image as the player typed it.
TEST_F(ExtractTest, ImageInsideGameThroughLinksIsRefused) {
  kzm4::test::write_text(game_path("mine.iso"), "player's own");
  kzm4::test::make_dirs(game_path("sub"));
  kzm4::test::write_text(dir / "outside/disc.iso", "player's own");
  if (!make_link(program, dir / "release-link")) GTEST_SKIP() << "no symbolic links here";
  ASSERT_TRUE(make_link(game_path(""), dir / "game-link"));
  ASSERT_TRUE(make_link(game_path("sub"), dir / "sub-link"));
  ASSERT_TRUE(make_link(dir / "outside", game_path("dlink")));
  const std::string up = platform::path_join("..", "mine.iso");
  std::vector<std::string> cases = {
      platform::path_join(platform::path_join(dir / "release-link", "game"), "mine.iso"),
      platform::path_join(dir / "game-link", "mine.iso"),
      // The link would go, and the tool would be handed a path that leads nowhere.
      platform::path_join(game_path("dlink"), "disc.iso"),
  };
  // Windows folds the ".." before it follows the link; wine shows no link's target, so a chain
  // shows only where it ends.
  if (!kzm4::test::on_windows()) {
    cases.push_back(platform::path_join(dir / "sub-link", up));
    // Through a link in game\ in the middle of a chain: after clearing it would lead nowhere.
    ASSERT_TRUE(make_link(game_path("dlink"), dir / "chain"));
    cases.push_back(platform::path_join(dir / "chain", "disc.iso"));
  }
  // Links to files (not under wine): the link's target would go; the link would go.
  if (make_link(game_path("mine.iso"), dir / "mine-link.iso")) {
    cases.push_back(dir / "mine-link.iso");
    ASSERT_TRUE(make_link(dir / "outside/disc.iso", game_path("outside-link.iso")));
    cases.push_back(game_path("outside-link.iso"));
  }
  for (const std::string& image : cases) {
    SCOPED_TRACE(image);
    auto result = extract(image);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text, image + INSIDE_GAME);
  }
  if (!kzm4::test::on_windows()) {
    // Relative, with the ".." after the link.
    fs::path old_cwd = fs::current_path();
    fs::current_path(fs_path(dir.path()));
    auto relative = extract(platform::path_join("sub-link", up));
    fs::current_path(old_cwd);
    ASSERT_FALSE(relative.ok());
    EXPECT_EQ(relative.error().text, platform::path_join("sub-link", up) + INSIDE_GAME);
  }
  EXPECT_EQ(kzm4::test::read_text(game_path("mine.iso")), "player's own");
  EXPECT_EQ(kzm4::test::read_text(dir / "outside/disc.iso"), "player's own");
  EXPECT_TRUE(platform::is_directory(game_path("dlink")));
  EXPECT_TRUE(sink.reports.empty());

  // A link that leads elsewhere from outside game\ is no reason to refuse.
  kzm4::test::remove_test_tree(game_path("dlink"));
  make_file(dir / "dump/default.xex", USA_REV1_XEX_SIZE);
  ASSERT_TRUE(make_link(dir / "dump", dir / "dump-link"));
  auto copied = extract(platform::path_join(dir / "dump-link", "default.xex"));
  EXPECT_TRUE(copied.ok()) << copied.error().text;
}

// game\ itself a link: clearing puts a folder in its place, so a path through the link, even
// one that only steps back out of it, would name another file afterwards.
TEST_F(ExtractTest, ImageThroughAGameThatIsALinkIsRefused) {
  kzm4::test::write_text(dir / "elsewhere/game/disc.iso", "player's own");
  kzm4::test::write_text(dir / "elsewhere/disc.iso", "player's own");
  kzm4::test::make_dirs(program);
  if (!make_link(dir / "elsewhere/game", platform::path_join(program, "game"))) {
    GTEST_SKIP() << "no symbolic links here";
  }
  std::vector<std::string> cases = {game_path("disc.iso")};
  if (!kzm4::test::on_windows()) cases.push_back(game_path(platform::path_join("..", "disc.iso")));
  for (const std::string& image : cases) {
    SCOPED_TRACE(image);
    auto result = extract(image);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text, image + INSIDE_GAME);
  }
  EXPECT_EQ(kzm4::test::read_text(dir / "elsewhere/game/disc.iso"), "player's own");
}

// Under wine, with a release folder deeper than MAX_PATH, a link from a short folder into the
// game folder has no final path and shows no target: the check cannot tell, says so, and deletes
// nothing.
TEST_F(ExtractTest, ALinkIntoADeepGameFolderIsNeverTakenAsItStands) {
  std::string deep = dir.path();
  while (deep.size() < 300) deep = platform::path_join(deep, std::string(40, 'd'));
  program = platform::path_join(deep, "release");
  kzm4::test::write_text(game_path("a/disc.iso"), "player's own");
  if (!make_link(game_path("a"), dir / "a-link")) GTEST_SKIP() << "no symbolic links here";
  const std::string image = platform::path_join(dir / "a-link", "disc.iso");
  auto result = extract(image);
  ASSERT_FALSE(result.ok());
  if (result.error().text != image + INSIDE_GAME) {
    EXPECT_TRUE(cannot_tell(result.error().text, image));
  }
  EXPECT_EQ(kzm4::test::read_text(game_path("a/disc.iso")), "player's own");
}

// A release folder deeper than MAX_PATH, where the system cannot give final paths (wine): the
// folders of the path decide, and nothing is deleted.
TEST_F(ExtractTest, ImageInsideAGameFolderDeeperThanMaxPathIsRefused) {
  std::string deep = dir.path();
  while (deep.size() < 300) deep = platform::path_join(deep, std::string(40, 'd'));
  program = platform::path_join(deep, "release");
  const std::string image = game_path("disc.iso");
  kzm4::test::write_text(image, "player's own");
  kzm4::test::write_text(game_path("a/b/disc.iso"), "player's own");
  for (const std::string& inside : {image, game_path("a/b/disc.iso")}) {
    SCOPED_TRACE(inside);
    auto result = extract(inside);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text, inside + INSIDE_GAME);
    EXPECT_EQ(kzm4::test::read_text(inside), "player's own");
  }
  EXPECT_TRUE(sink.reports.empty());
}

// The other spellings of one folder on Windows: the "\\?\" form, and another drive letter (under
// wine Z:\ reaches the prefix's C:\ drive as well).
TEST_F(ExtractTest, ImageInsideGameUnderAnotherSpellingIsRefused) {
  if (!kzm4::test::on_windows()) GTEST_SKIP() << "drive letters and \\\\?\\ are Windows'";
  kzm4::test::write_text(game_path("mine.iso"), "player's own");
  auto wine_prefix = platform::get_env("WINEPREFIX");
  auto through_z = [&](const std::string& path) -> std::optional<std::string> {
    if (!wine_prefix || path.size() < 3 || (path[0] != 'C' && path[0] != 'c') || path[1] != ':') {
      return std::nullopt;
    }
    std::string unix_path = *wine_prefix + "/drive_c" + path.substr(2);
    std::replace(unix_path.begin(), unix_path.end(), '/', '\\');
    std::string z = "Z:" + unix_path;
    if (!platform::path_exists(z)) return std::nullopt;
    return z;
  };
  struct Case {
    std::string name, program, image;
  };
  std::vector<Case> cases = {{"\\\\?\\", program, "\\\\?\\" + game_path("mine.iso")}};
  if (auto image = through_z(game_path("mine.iso"))) {
    cases.push_back({"image through Z:", program, *image});
    cases.push_back({"program folder through Z:", *through_z(program), game_path("mine.iso")});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = extract_iso(c.image, c.program, sink);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text, c.image + INSIDE_GAME);
  }
  EXPECT_EQ(cases.size(), wine_prefix ? 3u : 1u);
  EXPECT_EQ(kzm4::test::read_text(game_path("mine.iso")), "player's own");
}

TEST_F(ExtractTest, BareDefaultXexIsCheckedAndCopied) {
  kzm4::test::write_text(game_path("old.txt"), "old");
  std::string small = dir / "dump/default.xex";
  make_file(small, 1000);
  auto wrong = extract(small);
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error().text, "This default.xex is 1000 bytes; USA Rev 1 is " + XEX +
                                    ". Other regions/revisions are not supported.");
  // Cleared before the size was read.
  EXPECT_TRUE(platform::is_directory(game_path("")));
  EXPECT_FALSE(platform::path_exists(game_path("old.txt")));

  std::string right = dir / "dump/DEFAULT.XEX";
  make_file(right, USA_REV1_XEX_SIZE);
  auto copied = extract(right);
  ASSERT_TRUE(copied.ok()) << copied.error().text;
  EXPECT_EQ(copied.value(), game_path("default.xex"));
  EXPECT_EQ(platform::file_size(game_path("default.xex")).value(), USA_REV1_XEX_SIZE);
  EXPECT_EQ(sink.messages(),
            std::vector<std::string>{
                "Copied default.xex (no .afs data - movies/audio will be missing)."});
}

// Clearing game\ removes a link in it as a link, never what it leads to.
TEST_F(ExtractTest, ClearingNeverFollowsLinks) {
  kzm4::test::write_text(dir / "outside/precious.txt", "keep");
  kzm4::test::make_dirs(game_path(""));
  if (!make_link(dir / "outside", game_path("link"))) GTEST_SKIP() << "no symbolic links here";
  std::string xex = dir / "dump/default.xex";
  make_file(xex, USA_REV1_XEX_SIZE);
  auto result = extract(xex);
  EXPECT_EQ(kzm4::test::read_text(dir / "outside/precious.txt"), "keep");
  if (kzm4::test::folder_links_removable()) {
    ASSERT_TRUE(result.ok()) << result.error().text;
    EXPECT_FALSE(platform::path_exists(game_path("link")));
  } else {
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().text.starts_with("cannot clear game\\: ")) << result.error().text;
  }
}

// game\ that cannot be deleted, also by root. On Windows a file in it is held open without
// delete sharing: removal stops there. Elsewhere it is deeper than a path may be long: the check
// cannot look at all of it, and stops before anything is deleted.
TEST_F(ExtractTest, ClearingFailureGivesTheSystemErrorText) {
  std::string xex = dir / "dump/default.xex";
  make_file(xex, USA_REV1_XEX_SIZE);
  kzm4::test::write_text(game_path("held.bin"), "held");
  std::optional<std::ifstream> held;
  std::optional<DeepFolders> deep;
  if (kzm4::test::on_windows()) {
    held.emplace(fs_path(game_path("held.bin")));
    ASSERT_TRUE(held->is_open());
  } else {
    deep.emplace(game_path(""));
  }
  auto result = extract(xex);
  ASSERT_FALSE(result.ok());
  if (kzm4::test::on_windows()) {
    const std::string prefix = "cannot clear game\\: ";
    ASSERT_TRUE(result.error().text.starts_with(prefix)) << result.error().text;
    EXPECT_TRUE(kzm4::test::is_system_error_text(result.error().text.substr(prefix.size())))
        << result.error().text;
  } else {
    EXPECT_TRUE(cannot_tell(result.error().text, xex));
    EXPECT_EQ(kzm4::test::read_text(game_path("held.bin")), "held");
  }
  EXPECT_TRUE(sink.reports.empty());
}

TEST_F(ExtractTest, ToolMissingOrFailing) {
  std::string iso = image();
  auto missing = extract(iso);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text,
            "extract-xiso.exe is missing - it ships next to compiler.exe; re-extract the release "
            "zip");

  install_extractor("out reading\\nerror: bad sector\\n\nexit 4\n");
  auto failed = extract(iso);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().text, "extract-xiso failed:\nerror: bad sector\n(full log: " +
                                     platform::path_join(program, "compiler.log") + ")");
}

// The tool gets the image as an absolute path naming the file that was checked, and runs in the
// program folder.
TEST_F(ExtractTest, RelativeImagePathReachesTheToolAbsolute) {
  std::string iso = image();
  std::string tool = install_extractor("file game/default.xex " + XEX + "\n");
  std::vector<std::string> relatives = {platform::path_join("dump", "image.iso")};
  // A ".." after a link leads to the parent of the link's target, not back to the link's folder.
  kzm4::test::make_dirs(dir / "dump/sub");
  if (!kzm4::test::on_windows() && make_link(dir / "dump/sub", dir / "sub-link")) {
    relatives.push_back(platform::path_join("sub-link", platform::path_join("..", "image.iso")));
  }
  for (const std::string& relative : relatives) {
    SCOPED_TRACE(relative);
    fs::path old_cwd = fs::current_path();
    fs::current_path(fs_path(dir.path()));
    auto result = extract(relative);
    fs::current_path(old_cwd);
    ASSERT_TRUE(result.ok()) << result.error().text;
  }
  auto calls = kzm4::test::tool_calls(tool);
  ASSERT_EQ(calls.size(), relatives.size());
  for (const auto& call : calls) {
    ASSERT_EQ(call["args"].size(), 4u);
    EXPECT_EQ(call["args"][0], "-x");
    EXPECT_EQ(call["args"][2], "game");
    std::string handed = call["args"][3].get<std::string>();
    EXPECT_TRUE(fs_path(handed).is_absolute()) << handed;
    std::error_code ec;
    EXPECT_TRUE(fs::equivalent(fs_path(handed), fs_path(iso), ec)) << handed;
    EXPECT_TRUE(fs::equivalent(fs_path(call["cwd"].get<std::string>()), fs_path(program)));
    EXPECT_EQ(call["stdin_empty"], true);
  }
}

TEST_F(ExtractTest, DefaultXexIsFoundAndMovedUp) {
  struct Case {
    std::string name, script;
    std::string error;                       // empty: success
    std::vector<std::string> present, gone;  // below game\ afterwards
  } cases[] = {
      {"three levels down",
       "file game/a/b/c/default.xex " + XEX + "\nfile game/a/b/c/movies.bin 10\n",
       "",
       {"default.xex", "movies.bin", "a/b"},
       {"a/b/c"}},
      {"four levels down is too deep",
       "file game/a/b/c/d/default.xex " + XEX + "\n",
       "default.xex was not found in the extracted image - is this a Kazmora 4 XISO?",
       {"a/b/c/d/default.xex"},
       {}},
      {"letter case counts",
       "file game/DEFAULT.XEX " + XEX + "\n",
       "default.xex was not found in the extracted image - is this a Kazmora 4 XISO?",
       {},
       {}},
      {"the top one wins, nothing moves",
       "file game/default.xex " + XEX + "\nfile game/sub/default.xex 5\n",
       "",
       {"default.xex", "sub/default.xex"},
       {}},
      {"wrong size after flattening",
       "file game/x/default.xex 99\n",
       "This image's default.xex is 99 bytes; USA Rev 1 is " + XEX +
           ". Other regions/revisions are not supported.",
       {"default.xex"},
       {"x"}},
  };
  std::string iso = image();
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder of its own: the last poller of a run may still walk the one before.
    program = dir / ("release-" + std::to_string(index++));
    install_extractor(c.script);
    sink.reports.clear();
    auto result = extract(iso);
    if (c.error.empty()) {
      ASSERT_TRUE(result.ok()) << result.error().text;
      EXPECT_EQ(sink.messages().back(), "Extracted.");
    } else {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error().text, c.error);
    }
    for (const auto& p : c.present) EXPECT_TRUE(platform::path_exists(game_path(p))) << p;
    for (const auto& p : c.gone) EXPECT_FALSE(platform::path_exists(game_path(p))) << p;
  }
}

TEST_F(ExtractTest, MovedFileReplacesButAFolderNeverMerges) {
  std::string iso = image();
  install_extractor("file game/readme.txt 1\nfile game/x/default.xex " + XEX +
                    "\nfile game/x/readme.txt 7\n");
  ASSERT_TRUE(extract(iso).ok());
  EXPECT_EQ(platform::file_size(game_path("readme.txt")).value(), 7u);

  // A folder of its own: the last poller of a run may still walk the one before.
  program = dir / "release-2";
  install_extractor("file game/data/old.bin 1\nfile game/x/default.xex " + XEX +
                    "\nfile game/x/data/new.bin 1\n");
  auto result = extract(iso);
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(kzm4::test::is_system_error_text(result.error().text)) << result.error().text;
}

// Progress comes from the growing folder, measured every 0.7 s, reported on output lines: the
// nearest whole percent, and the last size measured until the next one comes.
TEST_F(ExtractTest, ProgressFollowsTheFolderSize) {
  using Reports = std::vector<std::pair<std::string, float>>;
  const std::string ready = "file game/kzm4/default.xex " + XEX + "\nfile game/kzm4/movies.afs 9\n";
  struct Case {
    std::string name;
    std::uint64_t image_size;
    std::string script;
    Reports reports;  // before "Extracted."
  } cases[] = {
      {"a quarter, then all",
       20000000,
       "out start\\n\nfile game/part1.bin 5000000\nsleep 1700\nout quarter\\n\nsleep 300\n" +
           ready + "sleep 1700\nout all\\n\n",
       {{"Extracting the ISO... 0%", 0.0f},
        {"Extracting the ISO... 25%", 0.25f * 0.35f},
        {"Extracting the ISO... 100%", 0.35f}}},
      {"99.6% shows as 100%",
       1000,
       "file game/part.bin 996\nsleep 1700\nout near\\n\n" + ready,
       {{"Extracting the ISO... 100%", 0.996f * 0.35f}}},
      {"99.4% shows as 99%",
       1000,
       "file game/part.bin 994\nsleep 1700\nout near\\n\n" + ready,
       {{"Extracting the ISO... 99%", 0.994f * 0.35f}}},
      {"two lines after one size",
       1000,
       "file game/part.bin 500\nsleep 1700\nout one\\ntwo\\n\n" + ready,
       {{"Extracting the ISO... 50%", 0.5f * 0.35f}, {"Extracting the ISO... 50%", 0.5f * 0.35f}}},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder of its own: the last poller of a run may still walk the one before.
    program = dir / ("release-" + std::to_string(index));
    std::string iso = dir / ("image-" + std::to_string(index++) + ".iso");
    make_file(iso, c.image_size);
    install_extractor(c.script);
    sink.reports.clear();
    auto result = extract(iso);
    ASSERT_TRUE(result.ok()) << result.error().text;
    Reports expected = c.reports;
    expected.push_back({"Extracted.", 0.35f});
    ASSERT_EQ(sink.reports.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(sink.reports[i].message, expected[i].first);
      EXPECT_FLOAT_EQ(sink.reports[i].fraction, expected[i].second);
    }
    EXPECT_TRUE(platform::path_exists(game_path("movies.afs")));
  }
}

// The size poller ends with the step: once extraction is over, nothing walks game\ any more.
TEST_F(ExtractTest, PollerEndsWithTheStep) {
  std::string iso = image();
  install_extractor("file game/default.xex " + XEX + "\n");
  const std::size_t before = kzm4::test::thread_count();
  ASSERT_GT(before, 0u);
  ASSERT_TRUE(extract(iso).ok());
  // It finishes the cycle it is in, 0.7 s at most; the pipe readers have ended already.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (kzm4::test::thread_count() > before && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_LE(kzm4::test::thread_count(), before);
}

TEST(FolderSize, SumsEveryFileBelow) {
  TempDir dir("kzm4-size");
  make_file(dir / "a.bin", 100);
  make_file(dir / "sub/b.bin", 20);
  make_file(dir / "sub/deeper/c.bin", 3);
  kzm4::test::make_dirs(dir / "empty");
  EXPECT_EQ(kzm4::builder::folder_size(dir.path()), 123u);
  EXPECT_EQ(kzm4::builder::folder_size(dir / "missing"), 0u);
  EXPECT_EQ(kzm4::builder::find_file_by_name(dir.path(), "c.bin", 3),
            platform::path_join(platform::path_join(dir / "sub", "deeper"), "c.bin"));
  EXPECT_EQ(kzm4::builder::find_file_by_name(dir.path(), "c.bin", 2), std::nullopt);
  EXPECT_EQ(kzm4::builder::find_file_by_name(dir.path(), "a.bin", 0), std::nullopt);
  EXPECT_EQ(kzm4::builder::find_file_by_name(dir / "a.bin", "a.bin", 3), std::nullopt);
}

}  // namespace
