// Finding the build tools, the missing list, PATH for the children, and winget.
#include "kzm4/builder/tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_tools.h"
#include "kzm4/builder/host.h"
#include "platform/env.h"
#include "platform/path.h"
#include "test_support.h"
#include "tools_internal.h"

namespace {

using kzm4::builder::find_tool;
using kzm4::test::TempDir;

// One character wide, taken from the host's own path-list separator, so every PATH these tests
// build splits the way find_tool splits it on whichever host runs them.
const std::string SEP(1, kzm4::builder::host_facts().path_list_separator);

// Reduces a tool list to its names, so a comparison checks both which rows are missing and their
// order, and a failure prints readable text.
std::vector<std::string> names(const std::vector<kzm4::builder::Tool>& tools) {
  std::vector<std::string> out;
  for (const auto& t : tools) out.push_back(t.name);
  return out;
}

// Neither folder exists until a test creates it: program is the folder handed to find_tool and
// missing_tools as the program folder, and other is the folder the tests name on PATH.
class ToolsTest : public ::testing::Test {
 protected:
  TempDir dir{"kzm4-tools"};
  std::string program = dir / "release";
  std::string other = dir / "other";
  kzm4::test::PathGuard guard;
};

// Trimming comes before unquoting, so blanks inside quotes survive (" D\Tools " keeps both spaces)
// while blanks around them go; doubled quotes are all stripped, empty or blank pieces are dropped,
// the escaped non-ASCII bytes around y are trimmed like spaces, and an empty PATH gives no pieces.
TEST(PathPieces, TrimmedUnquotedAndWithoutBlanks) {
  struct Case {
    std::string path;
    std::vector<std::string> pieces;
  } cases[] = {
      {"a" + SEP + "b", {"a", "b"}},
      {"  \"D\\Tools\"  ", {"D\\Tools"}},
      {"\" D\\Tools \"", {" D\\Tools "}},
      {"\"\"a\"\"", {"a"}},
      {SEP + SEP + "  " + SEP + "\t" + SEP + "x" + SEP, {"x"}},
      {"\xE3\x80\x80y\xC2\xA0", {"y"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(kzm4::builder::path_search_pieces(c.path), c.pieces);
  }
}

TEST_F(ToolsTest, SearchOrderProgramFolderThenPath) {
  kzm4::test::make_dirs(program);
  kzm4::test::install_fake_tool(other, "cmake.exe");
  kzm4::test::install_fake_tool(other, "ninja.exe");
  // The PATH has empty entries and a quoted, padded folder, so finding ninja proves find_tool
  // searches the pieces path_search_pieces returns.
  ASSERT_TRUE(platform::set_env("PATH", SEP + "  \"" + other + "\"  " + SEP));
  EXPECT_EQ(find_tool(program, "ninja.exe"), platform::path_join(other, "ninja.exe"));
  EXPECT_EQ(find_tool(program, "missing.exe"), std::nullopt);

  // The program folder wins over a PATH that names another folder with the same tool; a folder
  // of that name counts as well as a file.
  EXPECT_EQ(find_tool(program, "cmake.exe"), platform::path_join(other, "cmake.exe"));
  // Only a folder named cmake.exe, with no file in it, is planted in the program folder, yet it
  // now wins over the cmake.exe on PATH.
  kzm4::test::make_dirs(platform::path_join(program, "cmake.exe"));
  EXPECT_EQ(find_tool(program, "cmake.exe"), platform::path_join(program, "cmake.exe"));

  // A PATH that is not Unicode text is searched not at all.
  ASSERT_TRUE(kzm4::test::set_env_not_unicode("PATH", other + SEP));
  // The same ninja.exe found above is now missed, because the whole PATH is skipped.
  EXPECT_EQ(find_tool(program, "ninja.exe"), std::nullopt);
}

TEST_F(ToolsTest, MissingToolsInTheirOrder) {
  kzm4::test::make_dirs(program);
  // other does not exist yet here, so PATH names nothing and every row is missing.
  ASSERT_TRUE(platform::set_env("PATH", other));
  const std::vector<std::string> all = {
      "7-Zip",
      "CMake",
      "Ninja",
      "LLVM/clang",
      "Git (needed to fetch the FidelityFX SDK)",
      "Visual Studio Build Tools (MSVC headers/libs, used by clang)"};
  // With nothing found anywhere, the rows come in this fixed order.
  EXPECT_EQ(names(kzm4::builder::missing_tools(program)), all);

  kzm4::test::install_fake_tool(other, "cmake.exe");
  // 7z.exe in the program folder and cmake.exe on PATH each remove their row; the remaining rows
  // keep their relative order.
  kzm4::test::install_fake_tool(program, "7z.exe");
  auto missing = kzm4::builder::missing_tools(program);
  EXPECT_EQ(names(missing), (std::vector<std::string>{all[2], all[3], all[4], all[5]}));
  EXPECT_EQ(missing.back().hint,
            "Install \"Desktop development with C++\" from "
            "https://visualstudio.microsoft.com/downloads/ (Build Tools are enough).");

  // Git is needed only to fetch the SDK, and never for a folder whose path is not ASCII.
  std::string marker = platform::path_join(program, "thirdparty/fidelityfx/ffx-api/CMakeLists.txt");
  // An empty marker file is enough: with the SDK's CMakeLists.txt already in place, the Git row
  // goes.
  kzm4::test::write_text(marker, "");
  EXPECT_EQ(names(kzm4::builder::missing_tools(program)),
            (std::vector<std::string>{all[2], all[3], all[5]}));
  std::filesystem::remove(kzm4::test::fs_path(marker));
  kzm4::test::install_fake_tool(other, "git.exe");
  EXPECT_EQ(names(kzm4::builder::missing_tools(program)),
            (std::vector<std::string>{all[2], all[3], all[5]}));
  // git.exe is removed again so only the folder's name can drop the Git row below.
  std::filesystem::remove(kzm4::test::fs_path(platform::path_join(other, "git.exe")));
  std::string spiele = dir / "Spiele Büro";
  kzm4::test::make_dirs(spiele);
  // 7-Zip is listed again because 7z.exe lives in the release folder, not in this one; CMake stays
  // found on PATH.
  EXPECT_EQ(names(kzm4::builder::missing_tools(spiele)),
            (std::vector<std::string>{all[0], all[2], all[3], all[5]}));
}

// The result is one whole character, however many bytes it takes (the four-byte emoji comes back
// whole); an invalid byte yields the UTF-8 replacement character, and a path of only ASCII, tilde
// included, yields nullopt.
TEST(FirstNonAscii, FirstCharacterAboveAscii) {
  EXPECT_EQ(kzm4::builder::first_non_ascii_char("C:\\Spiele\\Büro"), "ü");
  EXPECT_EQ(kzm4::builder::first_non_ascii_char("/a/🎮/é"), "🎮");
  EXPECT_EQ(kzm4::builder::first_non_ascii_char("C:\\plain\\ascii~"), std::nullopt);
  EXPECT_EQ(kzm4::builder::first_non_ascii_char("a\xff"), "\xEF\xBF\xBD");
}

TEST_F(ToolsTest, ToolFoldersGoInFrontOfPathUnlessThere) {
  kzm4::test::install_base_tools(program);
  ASSERT_TRUE(platform::set_env("PATH", "kept"));
  kzm4::builder::add_tool_dirs_to_path(program);
  // One entry per tool found there, the same folder four times.
  const std::string four = program + SEP + program + SEP + program + SEP + program + SEP;
  EXPECT_EQ(platform::get_env("PATH"), four + "kept");
  // A second call changes nothing, since the folder is already on PATH.
  kzm4::builder::add_tool_dirs_to_path(program);
  EXPECT_EQ(platform::get_env("PATH"), four + "kept");

  std::string upper = program;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The uppercase spelling counts as the same folder and nothing is added; with a trailing slash
  // or in quotes it does not match, so all four entries go in front again.
  for (const std::string& held : {upper, program + "/", "\"" + program + "\""}) {
    SCOPED_TRACE(held);
    ASSERT_TRUE(platform::set_env("PATH", "a" + SEP + held));
    kzm4::builder::add_tool_dirs_to_path(program);
    EXPECT_EQ(platform::get_env("PATH"),
              held == upper ? "a" + SEP + held : four + "a" + SEP + held);
  }
  // A PATH that is not Unicode text counts as empty.
  ASSERT_TRUE(kzm4::test::set_env_not_unicode("PATH", "not text"));
  kzm4::builder::add_tool_dirs_to_path(program);
  // Only the four entries remain, with a trailing separator and nothing after it.
  EXPECT_EQ(platform::get_env("PATH"), four);
}

TEST_F(ToolsTest, WingetInstallsThroughTheProgramSearch) {
  kzm4::builder::Tool cmake = kzm4::builder::BASE_TOOLS[1];
  // The Visual Studio row is answered with its hint text rather than an install.
  EXPECT_EQ(kzm4::builder::winget_install(kzm4::builder::VISUAL_STUDIO_TOOL),
            kzm4::builder::VISUAL_STUDIO_TOOL.hint);
  // This tool gets an engaged but empty text back, not nullopt.
  EXPECT_EQ(kzm4::builder::winget_install({"X", "x.exe", "", ""}), "");

  kzm4::test::make_dirs(other);
  ASSERT_TRUE(platform::set_env("PATH", other));
  // No winget is on PATH, so starting it fails and the system's error text is wrapped in the
  // message checked below.
  auto failed = kzm4::builder::winget_install(cmake);
  ASSERT_TRUE(failed.has_value());
  const std::string start = "winget failed (", end = "). Install CMake manually.";
  ASSERT_TRUE(failed->starts_with(start) && failed->ends_with(end)) << *failed;
  EXPECT_TRUE(kzm4::test::is_system_error_text(
      failed->substr(start.size(), failed->size() - start.size() - end.size())));

  std::string winget =
      kzm4::test::install_fake_tool(other, "winget" + std::string(kzm4::test::exe_suffix()));
  // Once a winget can be found on PATH, the install succeeds and yields nullopt.
  EXPECT_EQ(kzm4::builder::winget_install(cmake), std::nullopt);
  auto calls = kzm4::test::tool_calls(winget);
  ASSERT_EQ(calls.size(), 1u);
  // Exactly one call, with the package id and flags that let winget run without asking.
  EXPECT_EQ(calls[0]["args"],
            nlohmann::json::array({"install", "--id", "Kitware.CMake", "-e",
                                   "--accept-source-agreements", "--accept-package-agreements"}));
}

}  // namespace
