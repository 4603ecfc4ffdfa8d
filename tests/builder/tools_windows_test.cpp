// Windows: the fixed tool folders under C:\Program Files and the Visual Studio roots, planted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fake_tools.h"
#include "kzm4/builder/tools.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "release.h"
#include "test_support.h"
#include "tools_internal.h"

namespace {

// The top-level folders the tests may plant under both Program Files roots; clear deletes each
// whole tree, so a test's subfolders and files vanish with it.
const char* const PLANTED[] = {
    "C:\\Program Files\\7-Zip",
    "C:\\Program Files (x86)\\7-Zip",
    "C:\\Program Files\\CMake",
    "C:\\Program Files (x86)\\CMake",
    "C:\\Program Files\\LLVM",
    "C:\\Program Files (x86)\\LLVM",
    "C:\\Program Files\\Git",
    "C:\\Program Files (x86)\\Git",
    "C:\\Program Files\\Microsoft Visual Studio",
    "C:\\Program Files (x86)\\Microsoft Visual Studio",
};

// Removes whatever a test planted (also what an interrupted run left) before and after it.
class PlantedTest : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  // Clears the planted folders again, then puts back the PATH read when the fixture was built; an
  // unset PATH comes back set to an empty string.
  void TearDown() override {
    clear();
    platform::set_env("PATH", saved_path_.value_or(""));
  }
  static void clear() {
    for (const char* folder : PLANTED) {
      std::error_code ec;
      // The error_code overload keeps a missing folder or a failed removal from throwing during
      // SetUp or TearDown.
      std::filesystem::remove_all(kzm4::test::fs_path(folder), ec);
    }
  }

  kzm4::test::TempDir dir{"kzm4-planted"};
  // Read when the fixture is constructed, before any test body sets PATH.
  std::optional<std::string> saved_path_ = platform::get_env("PATH");
};

TEST_F(PlantedTest, FixedFolderComesBeforePath) {
  kzm4::test::install_fake_tool(dir / "on-path", "cmake.exe");
  kzm4::test::install_fake_tool("C:\\Program Files\\CMake\\bin", "cmake.exe");
  ASSERT_TRUE(platform::set_env("PATH", dir / "on-path"));
  // The fixed folder is searched before PATH, even though PATH also holds a cmake.exe.
  EXPECT_EQ(kzm4::builder::find_tool(dir / "release", "cmake.exe"),
            "C:\\Program Files\\CMake\\bin\\cmake.exe");
  // Only the program folder comes before it.
  std::string own = kzm4::test::install_fake_tool(dir / "release", "cmake.exe");
  EXPECT_EQ(kzm4::builder::find_tool(dir / "release", "cmake.exe"), own);
}

// Each installer's own folder, alone, is found, and only the exact folder counts.
TEST_F(PlantedTest, EveryFixedFolderIsSearched) {
  // PATH names a folder that does not exist, so only the fixed folders can supply a tool.
  ASSERT_TRUE(platform::set_env("PATH", dir / "empty"));
  const struct {
    const char* folder;
    const char* exe;
  } cases[] = {
      {"C:\\Program Files\\7-Zip", "7z.exe"},
      {"C:\\Program Files (x86)\\7-Zip", "7z.exe"},
      {"C:\\Program Files\\CMake\\bin", "cmake.exe"},
      {"C:\\Program Files (x86)\\CMake\\bin", "cmake.exe"},
      {"C:\\Program Files\\LLVM\\bin", "clang++.exe"},
      {"C:\\Program Files (x86)\\LLVM\\bin", "clang++.exe"},
      {"C:\\Program Files\\Git\\cmd", "git.exe"},
      {"C:\\Program Files (x86)\\Git\\cmd", "git.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    // Each case starts with nothing planted, so the first lookup proves the tool is absent and the
    // second that only this folder supplied it.
    clear();
    EXPECT_EQ(kzm4::builder::find_tool(dir / "release", c.exe), std::nullopt);
    std::string planted = kzm4::test::install_fake_tool(c.folder, c.exe);
    // The returned path is exactly the file planted in the installer's folder.
    EXPECT_EQ(kzm4::builder::find_tool(dir / "release", c.exe), planted);
  }
  // Git's installer puts git.exe in bin as well, but only cmd is meant for PATH.
  clear();
  kzm4::test::install_fake_tool("C:\\Program Files\\Git\\bin", "git.exe");
  // With only bin planted, git.exe is not found at all.
  EXPECT_EQ(kzm4::builder::find_tool(dir / "release", "git.exe"), std::nullopt);
}

// Every edition folder of a year is searched, whichever the listing gives first.
TEST_F(PlantedTest, EveryEditionOfAYearIsSearched) {
  const std::string year = "C:\\Program Files\\Microsoft Visual Studio\\2022";
  const std::string marker = "VC\\Auxiliary\\Build\\vcvarsall.bat";
  // Both edition folders exist in each round; only the marker moves, so the check cannot depend on
  // which edition the directory listing returns first.
  for (const char* edition : {"BuildTools", "Community"}) {
    SCOPED_TRACE(edition);
    clear();
    kzm4::test::make_dirs(year + "\\BuildTools");
    kzm4::test::make_dirs(year + "\\Community");
    kzm4::test::write_text(year + "\\" + edition + "\\" + marker, "");
    // Any row naming Visual Studio fails the round.
    for (const auto& tool : kzm4::builder::missing_tools(dir.path())) {
      EXPECT_NE(tool.name, kzm4::builder::VISUAL_STUDIO_TOOL.name);
    }
  }
}

TEST_F(PlantedTest, VisualStudioTwoLevelsBelowARoot) {
  // True while missing_tools still lists the Visual Studio row for the temporary folder.
  auto has_vs_row = [&] {
    for (const auto& tool : kzm4::builder::missing_tools(dir.path())) {
      if (tool.name == kzm4::builder::VISUAL_STUDIO_TOOL.name) return true;
    }
    return false;
  };
  // Nothing is planted yet, so the row is there.
  EXPECT_TRUE(has_vs_row());
  // The marker sits under the x86 root, year folder 2019 and edition BuildTools, two levels below
  // the root, and that alone removes the row.
  kzm4::test::write_text(
      "C:\\Program Files (x86)\\Microsoft Visual Studio\\2019\\BuildTools\\VC\\Auxiliary\\"
      "Build\\vcvarsall.bat",
      "");
  EXPECT_FALSE(has_vs_row());
}

TEST_F(PlantedTest, NinjaFromAVisualStudioToolFolderGoesOnPath) {
  const std::string ninja_folder =
      "C:\\Program Files\\Microsoft Visual Studio\\Preview\\Custom\\Common7\\IDE\\"
      "CommonExtensions\\Microsoft\\CMake\\Ninja";
  kzm4::test::install_fake_tool(ninja_folder, "ninja.exe");
  ASSERT_TRUE(platform::set_env("PATH", "C:\\windows"));
  // Ninja is found inside an edition folder named Custom under a year folder named Preview, so
  // neither name is fixed.
  EXPECT_EQ(kzm4::builder::find_tool(dir.path(), "ninja.exe"), ninja_folder + "\\ninja.exe");
  kzm4::builder::add_tool_dirs_to_path(dir.path());
  // Only the Ninja folder goes in front, with no other base tool found; the separator is written
  // literally, since this file targets Windows.
  EXPECT_EQ(platform::get_env("PATH"), ninja_folder + ";C:\\windows");
}

// With Visual Studio there, nothing is missing: the check says so and asks nothing.
TEST_F(PlantedTest, EveryToolFoundEndsTheCheck) {
  kzm4::test::write_text(
      "C:\\Program Files\\Microsoft Visual Studio\\2022\\BuildTools\\VC\\Auxiliary\\"
      "Build\\vcvarsall.bat",
      "");
  kzm4::test::Release release;
  release.add_base_tools();
  // The run gets y and a line feed on its input, yet the expected output holds no question.
  auto run = release.run({"--check"}, "y\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(
      run.out,
      "KZM4 compiler - needs your own USA / Europe Rev 1 disc dump.\nAll build tools found.\n");
  EXPECT_EQ(run.err, "");
}

}  // namespace
