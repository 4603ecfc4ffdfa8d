// forgeterm run as a program from a fresh release folder with the fake tools.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console_internal.h"
#include "extract_internal.h"
#include "fake_tools.h"
#include "kzm4/builder/console.h"
#include "kzm4/builder/extract.h"
#include "kzm4/builder/pipeline.h"
#include "kzm4/builder/runner.h"
#include "kzm4/builder/tools.h"
#include "pipeline_internal.h"
#include "platform/env.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "release.h"
#include "runner_internal.h"
#include "tools_internal.h"

namespace {

namespace fs = std::filesystem;
using kzm4::builder::progress_line;
using kzm4::test::banner_with_visual_studio_missing;
using kzm4::test::CONTINUING;
using kzm4::test::Release;
using platform::path_join;

const std::string BANNER = "KZM4 compiler - needs your own USA / Europe Rev 1 disc dump.\n";
// A function: the tool rows are set up with the library's other globals, maybe after ours.
std::string vs_row() {
  // The row has the shape of every listed tool, a dash line and then the hint indented by four
  // spaces, so a hand-built listing of several missing tools can end with it just as
  // banner_with_visual_studio_missing does.
  return "  - " + kzm4::builder::VISUAL_STUDIO_TOOL.name + "\n    " +
         kzm4::builder::VISUAL_STUDIO_TOOL.hint + "\n";
}
// The image question is printed with no newline after "ISO: ". A prompted run's stdout goes
// straight on to whatever follows, because the typed answer comes from standard input and is never
// echoed.
const std::string PROMPT =
    "\nDrag the ISO into this window (or paste its path) and press Enter.\nISO: ";
// Only a successful build ends stdout with this text, so the failure cases check that it is
// absent.
const std::string BUILT_TAIL = "\nNow run KZM4Launcher.exe (or KZM4Launcher-tui.exe).\n";

// Concatenates progress_line for each pair in order, so a whole run of progress output can be
// compared in one string; an empty list gives an empty string.
std::string progress(const std::vector<std::pair<std::string, float>>& reports) {
  std::string out;
  for (const auto& [message, fraction] : reports) out += progress_line(message, fraction);
  return out;
}

// The reports of a build after extraction, with generated code made afresh.
std::vector<std::pair<std::string, float>> build_reports() {
  // The compiling fractions map step k of 3 onto 0.56 plus k/3 of 0.42. For example, step 1 gives
  // 0.56 + 0.14 = 0.70, and step 3 would give 0.98, which is written out directly. The first two
  // entries belong to code generation, which a reusing run replaces.
  return {{"Translating the game code (codegen)...", 0.38f},
          {"Codegen: Translating 100 functions", 0.45f},
          {"Configuring the build...", 0.52f},
          {"CMake: -- Configuring done", 0.55f},
          {"CMake: -- Generating done", 0.55f},
          {"Compiling (this takes a while; progress is real)...", 0.56f},
          {"Compiling 1/3  Building CXX object a.obj", 1.0f / 3.0f * 0.42f + 0.56f},
          {"Compiling 2/3  Building CXX object b.obj", 2.0f / 3.0f * 0.42f + 0.56f},
          {"Compiling 3/3  Linking CXX executable kzm4retail.exe", 0.98f},
          {"Done. Run KZM4Launcher.exe.", 1.0f}};
}

// A missing file gives 0 instead of stopping the test, so the size expectation reports the
// mismatch.
std::uint64_t size_of(const std::string& path) {
  auto size = platform::file_size(path);
  return size ? size.value() : 0;
}

// The success text is two newlines, "Built ", and the executable's path inside the release folder.
std::string built(const Release& release) {
  return "\n\nBuilt " + release / "kzm4retail.exe" + BUILT_TAIL;
}

// With the base tools present only Visual Studio is missing, so a check-only run lists it,
// continues, and exits 0.
TEST(ToolCheck, CheckOnlyNeverAsksOrInstalls) {
  Release release;
  release.add_base_tools();
  auto run = release.run({"--check"}, "y\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, banner_with_visual_studio_missing());
  EXPECT_EQ(run.err, CONTINUING);

  // CMake missing: listed, never offered, and the run ends until it is there.
  fs::remove(kzm4::test::fs_path(release / "cmake.exe"));
  // PATH is replaced by this folder alone, so a winget can be found by the program search while
  // cmake.exe is gone from the release folder.
  std::string winget_folder = release / "winget-here";
  std::string winget = kzm4::test::install_fake_tool(
      winget_folder, "winget" + std::string(kzm4::test::exe_suffix()));
  // --yes does not turn a check into an install: both argument lists must exit 2 with the same
  // listing and no question.
  for (const auto& args :
       {std::vector<std::string>{"--check"}, std::vector<std::string>{"--yes", "--check"}}) {
    // The trace tells the two cases apart by argument count, 1 or 2.
    SCOPED_TRACE(args.size());
    run = release.run(args, "y\n", winget_folder);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, BANNER + "\nMissing build tools:\n  - CMake\n" + vs_row());
    EXPECT_EQ(run.err, "\nStill missing: CMake. Install them and run this again.\n");
  }
  // No recorded calls proves winget never ran under --check, even with --yes.
  EXPECT_TRUE(kzm4::test::tool_calls(winget).empty());
  // No check-only run in this test may have started compiler.log.
  EXPECT_FALSE(platform::path_exists(release / "compiler.log"));
}

// Options count anywhere in the argument list, the program's own name included: forgeterm
// started by the name "--check" only checks, and by the name "--iso" takes its first argument
// as the image.
TEST(ToolCheck, TheProgramsOwnNameIsAnOptionToo) {
  Release release;
  release.add_base_tools();
  const std::string image = release / "dumps/disc.iso";
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  } cases[] = {
      {"--check", {}, 0, std::string(CONTINUING)},
      {"--iso", {image}, 1, std::string(CONTINUING) + "\n\nNo such file: " + image + "\n"},
  };
  // PATH is set to the release folder just below so the search lookup finds the renamed copies.
  kzm4::test::PathGuard guard;
  ASSERT_TRUE(platform::set_env("PATH", release.path()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case installs forgeterm into the release folder under the case's own name, so the name
    // the search finds is itself the option.
    kzm4::test::install_program("forgeterm", release.path(),
                                c.name + std::string(kzm4::test::exe_suffix()));
    // Found by the program search, it gets the bare name as its first argument.
    auto run = platform::run_captured({c.name, c.args, "", std::nullopt}, "y\n",
                                      platform::ProgramLookup::Search);
    // A spawn that could not start prints its error text instead of failing on an empty value.
    ASSERT_TRUE(run.ok()) << run.error().text;
    EXPECT_EQ(run.value().exit_code, c.exit_code);
    EXPECT_EQ(run.value().out, banner_with_visual_studio_missing());
    EXPECT_EQ(run.value().err, c.err);
  }
  // After both runs the log holds only the --iso run's line. Like the first test, the --check run
  // leaves no log, while the --iso run logs the image even though the file does not exist.
  EXPECT_EQ(release.log(), "KZM4 compiler log\niso: " + image + "\n");
}

TEST(ToolCheck, InstallOfferAndItsAnswers) {
  Release release;
  release.add_base_tools();
  fs::remove(kzm4::test::fs_path(release / "cmake.exe"));
  std::string winget_folder = release / "winget-here";
  std::string winget = kzm4::test::install_fake_tool(
      winget_folder, "winget" + std::string(kzm4::test::exe_suffix()));
  // winget "installs" CMake where the search finds it.
  kzm4::test::write_tool_script(winget, "install", "file " + (release / "cmake.exe") + " 1\n");
  // The question ends without a newline because the answer is read on the same line.
  const std::string offer = BANNER + "\nMissing build tools:\n  - CMake\n" + vs_row() +
                            "\nInstall the ones winget can handle? [y/N] ";

  // A spelled-out "yes", an empty input, "n" and a doubled "yy" all count as no. Each of them
  // leads to the still-missing message, exit 2, and no winget call.
  for (std::string answer : {"yes\n", "", "n\n", "yy\n"}) {
    SCOPED_TRACE(answer);
    auto run = release.run({}, answer, winget_folder);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, offer);
    EXPECT_EQ(run.err, "\nStill missing: CMake. Install them and run this again.\n");
  }
  EXPECT_TRUE(kzm4::test::tool_calls(winget).empty());

  // A capital Y among white space (a console line's carriage return, a no-break space) is yes;
  // then the image prompt, whose end of input is no image.
  for (std::string answer : {" Y \n", "Y\r\n", "\tY\u00A0\n"}) {
    SCOPED_TRACE(answer);
    // Each iteration removes the cmake.exe the previous install created, so the offer appears
    // again. It also removes winget's call record, so exactly this iteration's calls are counted.
    fs::remove(kzm4::test::fs_path(release / "cmake.exe"));
    fs::remove(kzm4::test::fs_path(winget + ".calls"));
    auto run = release.run({}, answer, winget_folder);
    // After the install the image prompt meets end of input. An empty path then fails as "No such
    // file: " with exit 1.
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, offer + "Installing CMake...\n" + PROMPT);
    EXPECT_EQ(run.err, std::string(CONTINUING) + "\n\nNo such file: \n");
    auto calls = kzm4::test::tool_calls(winget);
    // A yes must bring exactly one winget call, for CMake by its package id, with both agreements
    // accepted up front.
    EXPECT_EQ(calls.size(), 1u);
    for (const auto& call : calls) {
      EXPECT_EQ(call["args"], nlohmann::json::array({"install", "--id", "Kitware.CMake", "-e",
                                                     "--accept-source-agreements",
                                                     "--accept-package-agreements"}));
    }
    // Reaching the image step starts the log even when the image is empty, so its iso line is
    // blank.
    EXPECT_EQ(kzm4::test::read_text(release / "compiler.log"), "KZM4 compiler log\niso: \n");
  }
}

// PATH points at an empty folder, so the base tools and winget are all absent. --yes skips the
// question and attempts every install, and each attempt fails.
TEST(ToolCheck, WingetMissingWithYes) {
  Release release;
  kzm4::test::make_dirs(release / "empty");
  auto run = release.run({"--yes"}, "", release / "empty");
  EXPECT_EQ(run.exit_code, 2);
  // Listing, installing lines and the still-missing message all use this order.
  const std::vector<std::string> names = {"7-Zip", "CMake", "Ninja", "LLVM/clang",
                                          kzm4::builder::GIT_TOOL.name};
  std::string listed = BANNER + "\nMissing build tools:\n";
  for (const auto& name : names) listed += "  - " + name + "\n";
  listed += vs_row();
  std::string installing;
  for (const auto& name : names) installing += "Installing " + name + "...\n";
  EXPECT_EQ(run.out, listed + installing);
  // One failure line per tool, then the re-check.
  size_t at = 0;
  for (const auto& name : names) {
    size_t start = run.err.find("  winget failed (", at);
    ASSERT_NE(start, std::string::npos) << run.err;
    size_t end = run.err.find("). Install " + name + " manually.\n", start);
    ASSERT_NE(end, std::string::npos) << run.err;
    at = end;
  }
  // After all failures the re-check still finds every tool missing, so the run ends with code 2.
  EXPECT_TRUE(run.err.ends_with("\nStill missing: 7-Zip, CMake, Ninja, LLVM/clang, " +
                                kzm4::builder::GIT_TOOL.name +
                                ". Install them and run this again.\n"))
      << run.err;
}

// The whole road: image, extraction, code generation, configure, build, placing.
TEST(Build, FullBuildShowsEveryStepAndLogsEveryLine) {
  Release release;
  release.add_build_kit();
  // A zero-byte image gives the extraction no size to measure against, so it reports 0% until it
  // is done.
  std::string image = release.make_file("dumps/disc.iso", 0);  // an unknown size shows 0%
  // Input waiting on forgeterm's own standard input is for forgeterm, never for its tools.
  auto run = release.run({"--iso", image}, "unread input\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, CONTINUING);
  auto reports = build_reports();
  // Extraction goes from 0 to 0.35 of the bar and comes before the code generation, configure and
  // build reports.
  reports.insert(reports.begin(), {{"Extracting the ISO... 0%", 0.0f}, {"Extracted.", 0.35f}});
  EXPECT_EQ(run.out, banner_with_visual_studio_missing() + progress(reports) + built(release));

  const std::string cmake = release / "cmake.exe";
  // Each tool call opens a log block with "=== " and the quoted command, followed by the tool's
  // raw output. The generator's whitespace-only line "  " is logged but gets no progress report.
  // CMake's "[1/3]" lines are logged as printed, while progress shows them as "Compiling 1/3".
  EXPECT_EQ(release.log(),
            "KZM4 compiler log\niso: " + image + "\n" +
                "\n=== " + kzm4::builder::quoted(release / "extract-xiso.exe") +
                " \"-x\" \"-d\" \"game\" " + kzm4::builder::quoted(platform::absolute_path(image)) +
                "\nExtracting default.xex\ndone\n" +
                "\n=== " + kzm4::builder::quoted(release / "vantrelrd.exe") +
                " \"codegen\" \"./kzm4retail_manifest.toml\"\nTranslating 100 functions\n  \n" +
                "\n=== " + kzm4::builder::quoted(cmake) +
                " \"--preset\" \"win-amd64-relwithdebinfo-lean\"\n-- Configuring done\n"
                "-- Generating done\n" +
                "\n=== " + kzm4::builder::quoted(cmake) +
                " \"--build\" \"--preset\" \"win-amd64-relwithdebinfo-lean\"\n"
                "[1/3] Building CXX object a.obj\n[2/3] Building CXX object b.obj\n"
                "[3/3] Linking CXX executable kzm4retail.exe\n");
  // The sizes 5 and 3 are the bytes the build script writes under out/build, so the executable and
  // the DLL from its bin folder were both placed in the release folder.
  EXPECT_EQ(size_of(release / "kzm4retail.exe"), 5u);
  EXPECT_EQ(size_of(release / "vantrel.dll"), 3u);
  EXPECT_TRUE(platform::path_exists(path_join(release / "game", "movies.afs")));
  EXPECT_TRUE(platform::path_exists(path_join(release / "assets", "game/kzm4.xex")));
  // Every call of every kit tool recorded an empty standard input, although forgeterm itself had
  // input waiting.
  for (const char* tool : {"extract-xiso.exe", "vantrelrd.exe", "cmake.exe"}) {
    SCOPED_TRACE(tool);
    auto calls = kzm4::test::tool_calls(release / tool);
    ASSERT_FALSE(calls.empty());
    for (const auto& call : calls) EXPECT_EQ(call["stdin_empty"], true);
  }

  // Run again without an image: the complete game\ and the generated code are reused.
  run = release.run({});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  reports = build_reports();
  reports.erase(reports.begin(), reports.begin() + 2);
  reports.insert(reports.begin(), {{"Using the game\\ folder already extracted here.", 0.35f},
                                   {"Reusing existing generated code.", 0.5f}});
  EXPECT_EQ(run.out, banner_with_visual_studio_missing() +
                         "game\\ is already extracted here; reusing it.\n" + progress(reports) +
                         built(release));
  // The log's iso line is empty and its first command is CMake's, so neither extract-xiso nor the
  // generator ran again.
  EXPECT_TRUE(
      release.log().starts_with("KZM4 compiler log\niso: \n\n=== " + kzm4::builder::quoted(cmake)));
}

TEST(Build, ImageFromThePromptLosesItsQuotes) {
  Release release;
  release.add_build_kit();
  // A bare default.xex of exactly the USA Rev 1 size, in a folder whose name holds a space, is
  // accepted and copied instead of extracted.
  std::string xex = release.make_file("dump dir/default.xex", kzm4::builder::USA_REV1_XEX_SIZE);
  // One answer has leading spaces, double quotes and a console line ending. The other has
  // apostrophes inside double quotes. Both must come down to the bare path.
  for (const std::string& typed : {"  \"" + xex + "\"\r\n", "\"'" + xex + "'\"\n"}) {
    SCOPED_TRACE(typed);
    fs::remove_all(kzm4::test::fs_path(release / "game"));
    auto run = release.run({"--iso"}, typed);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with(banner_with_visual_studio_missing() + PROMPT +
                                    progress_line("Copied default.xex (no .afs data - "
                                                  "movies/audio will be missing).",
                                                  0.35f)))
        << run.out;
    EXPECT_TRUE(release.log().starts_with("KZM4 compiler log\niso: " + xex + "\n"));
  }
  // Double quotes inside apostrophes stay, and name no file; so does any long answer.
  auto run = release.run({}, "'\"" + xex + "\"'\n");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, std::string(CONTINUING) + "\n\nNo such file: \"" + xex + "\"\n");
  // The value of --iso is no typed answer: taken as it stands, its quotes name no file.
  run = release.run({"--iso", "\"" + xex + "\""});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, std::string(CONTINUING) + "\n\nNo such file: \"" + xex + "\"\n");
  // The log records the --iso value exactly as given, quotes included.
  EXPECT_EQ(release.log(), "KZM4 compiler log\niso: \"" + xex + "\"\n");
  // The answer begins with a non-ASCII letter and ends with a space, a double quote and an
  // apostrophe. The error is expected to show it without that final apostrophe and otherwise
  // unchanged.
  const std::string long_answer = "é " + std::string(100000, 'x') + " \"'";
  run = release.run({}, long_answer + "\n");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, std::string(CONTINUING) + "\n\nNo such file: " +
                         long_answer.substr(0, long_answer.size() - 1) + "\n");
}

// Progress while extract-xiso runs comes from the growing game\ folder.
TEST(Build, ExtractionProgressFromTheGrowingFolder) {
  Release release;
  release.add_build_kit();
  // The image is 20,000,000 bytes. The first file is 10,000,000 bytes, half the image, so 50% at
  // 0.35 × 0.5 = 0.175. The sleeps keep each folder size visible long enough to be seen. The added
  // files then take the folder past the image size, and the expected sequence goes 0%, 50%, 100%
  // and straight to "Extracted.".
  std::string image = release.make_file("disc.iso", 20000000);
  kzm4::test::write_tool_script(
      release / "extract-xiso.exe", "-x",
      "out start\\n\nfile game/part.bin 10000000\nsleep 1700\nout half\\n\nsleep 300\n"
      "file game/d/default.xex " +
          std::to_string(kzm4::builder::USA_REV1_XEX_SIZE) +
          "\nfile game/d/movies.afs 10\nsleep 1700\nout all\\n\n");
  auto run = release.run({"--iso", image});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find(progress_line("Extracting the ISO... 0%", 0.0f) +
                         progress_line("Extracting the ISO... 50%", 0.175f) +
                         progress_line("Extracting the ISO... 100%", 0.35f) +
                         progress_line("Extracted.", 0.35f)),
            std::string::npos)
      << run.out;
}

TEST(Build, EveryFailureTextWithItsExcerpt) {
  // The supported size as text, for the wrong-xex message.
  const std::string xex = std::to_string(kzm4::builder::USA_REV1_XEX_SIZE);
  struct Case {
    std::string name;
    std::string tool, first_arg, script;  // a script that replaces the kit's
    std::vector<std::string> remove;      // files taken out of the kit
    std::string text;                     // "{log}" stands for the log's path
  } cases[] = {
      {"extract-xiso fails",
       "extract-xiso.exe",
       "-x",
       "out reading\\n\nerr error: bad image\\n\nexit 1\n",
       {},
       "extract-xiso failed:\nerror: bad image\n(full log: {log})"},
      {"extract-xiso finds no default.xex",
       "extract-xiso.exe",
       "-x",
       "out ok\\n\n",
       {},
       "default.xex was not found in the extracted image - is this a Kazmora 4 XISO?"},
      {"wrong default.xex in the image",
       "extract-xiso.exe",
       "-x",
       "file game/default.xex 12\n",
       {},
       "This image's default.xex is 12 bytes; USA Rev 1 is " + xex +
           ". Other regions/revisions are not supported."},
      {"no extract-xiso",
       "",
       "",
       "",
       {"extract-xiso.exe"},
       "extract-xiso.exe is missing - it ships next to compiler.exe; re-extract the release "
       "zip"},
      {"no generator",
       "",
       "",
       "",
       {"vantrelrd.exe"},
       "vantrelrd.exe is missing - it ships next to compiler.exe; re-extract the release zip"},
      {"codegen fails",
       "vantrelrd.exe",
       "codegen",
       "lines out 30 20\nerr error: unknown opcode\\n\nexit 3\n",
       {},
       "Codegen failed:\nerror: unknown opcode\n(full log: {log})"},
      {"codegen writes nothing",
       "vantrelrd.exe",
       "codegen",
       "out fine\\n\n",
       {},
       "Codegen produced no sources - see compiler.log"},
      {"configure fails",
       "cmake.exe",
       "--preset",
       "out CMake Error at CMakeLists.txt:1\\n\nout   No compiler\\n\nexit 1\n",
       {},
       "CMake configure failed:\nCMake Error at CMakeLists.txt:1\n(full log: {log})"},
      {"build fails without error lines",
       "cmake.exe",
       "--build",
       "lines out 15 10\nexit 1\n",
       {},
       [] {
         // The script is expected to give 15 output lines of 10 characters and no error line. The
         // excerpt is then its last twelve lines: "out 3 " is six characters and is padded with
         // four x to "out 3 xxxx", while "out 10 " gets three.
         std::string text = "Build failed:\n";
         for (int i = 3; i < 15; ++i) {
           std::string line = "out " + std::to_string(i) + " ";
           text += line + std::string(10 - line.size(), 'x') + "\n";
         }
         return text + "(full log: {log})";
       }()},
      {"build leaves no executable",
       "cmake.exe",
       "--build",
       "out [1/1] x\\n\n",
       {},
       "The build finished but kzm4retail.exe is missing - see compiler.log"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Release release;
    release.add_build_kit();
    // Cases with no tool only take files out of the kit.
    if (!c.tool.empty()) kzm4::test::write_tool_script(release / c.tool, c.first_arg, c.script);
    for (const auto& file : c.remove) fs::remove(kzm4::test::fs_path(release / file));
    // A zero-byte image is enough, because each failure comes from a tool script or a missing
    // file, not from the image.
    std::string image = release.make_file("disc.iso", 0);
    auto run = release.run({"--iso", image});
    EXPECT_EQ(run.exit_code, 1);
    std::string text = c.text;
    // 5 is the length of "{log}", which is replaced by the log's full path.
    if (auto at = text.find("{log}"); at != std::string::npos) {
      text.replace(at, 5, release / "compiler.log");
    }
    // Every failure is printed on stderr after the continuing note and a blank line, and ends the
    // run with code 1.
    EXPECT_EQ(run.err, std::string(CONTINUING) + "\n\n" + text + "\n");
    EXPECT_FALSE(run.out.ends_with(BUILT_TAIL));
  }
}

TEST(Build, BareDefaultXexChecksAndRefusals) {
  Release release;
  release.add_build_kit();
  // A 100-byte default.xex given directly is refused by its size before anything is copied.
  std::string small = release.make_file("dump/default.xex", 100);
  auto run = release.run({"--iso", small});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, std::string(CONTINUING) +
                         "\n\nThis default.xex is 100 bytes; USA Rev 1 is 16465920. Other "
                         "regions/revisions are not supported.\n");

  // The player's own file inside game\ is never cleared away.
  std::string inside = release.make_file("game/mine.iso", 10);
  run = release.run({"--iso", inside});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, std::string(CONTINUING) + "\n\n" + inside +
                         " is inside game\\, which is cleared before extracting; move it "
                         "elsewhere first.\n");
  EXPECT_TRUE(platform::path_exists(inside));
}

// Started through a link to the release folder, forgeterm knows its folder resolved, while the
// player names the image through the link: still inside game\.
TEST(Build, ImageInsideGameThroughALinkIsRefused) {
  Release release;
  release.add_build_kit();
  std::string inside = release.make_file("game/mine.iso", 10);
  kzm4::test::TempDir links("kzm4-links");
  // Where no symbolic link can be made, the test is skipped instead of failed.
  if (!kzm4::test::make_link(release.path(), links / "release-link")) {
    GTEST_SKIP() << "no symbolic links here";
  }
  const std::string through_link = path_join(links / "release-link", "game");
  const std::string image = path_join(through_link, "mine.iso");
  // forgeterm is started by its path through the link, and the image is named through the link as
  // well. The refusal shows that the two still compare as inside game\.
  auto run = release.run_as(
      path_join(links / "release-link", "forgeterm" + std::string(kzm4::test::exe_suffix())),
      {"--iso", image});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, std::string(CONTINUING) + "\n\n" + image +
                         " is inside game\\, which is cleared before extracting; move it "
                         "elsewhere first.\n");
  EXPECT_TRUE(platform::path_exists(inside));
}

TEST(Build, CaretInTheFolderPathIsRefusedWithNothingWritten) {
  // The release folder's own name contains a caret.
  Release release("kzm4-a^b");
  release.add_build_kit();
  std::string image = release.make_file("disc.iso", 0);
  auto run = release.run({"--iso", image});
  EXPECT_EQ(run.exit_code, 1);
  // caret_path_problem must return a message for this path, and that message is the whole error.
  EXPECT_EQ(run.err, std::string(CONTINUING) + "\n\n" +
                         *kzm4::builder::caret_path_problem(release.path()) + "\n");
  EXPECT_FALSE(platform::path_exists(release / "compiler.log"));
  EXPECT_FALSE(platform::path_exists(release / "game"));
  EXPECT_TRUE(kzm4::test::tool_calls(release / "extract-xiso.exe").empty());
}

TEST(Build, NonAsciiReleaseFoldersBuildWithoutFidelityFx) {
  struct Case {
    std::string hint, first;
  } cases[] = {{"kzm4-é-ü", "é"}, {"kzm4-Кириллица", "К"}, {"kzm4-中文", "中"}, {"kzm4-🎮", "🎮"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hint);
    Release release(c.hint);
    release.add_build_kit();
    std::string xex = release.make_file("default.xex", kzm4::builder::USA_REV1_XEX_SIZE);
    auto run = release.run({"--iso", xex});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::string note = "Note: '" + c.first +
                             "' in this folder's path breaks the FidelityFX shader compiler, so "
                             "this build leaves FidelityFX out (CAS / FSR unavailable). Move the "
                             "folder somewhere without that character to get them.";
    // The note is reported at 0.53, between starting configure at 0.52 and CMake's first line at
    // 0.55.
    EXPECT_NE(
        run.out.find(progress_line("Configuring the build...", 0.52f) + progress_line(note, 0.53f) +
                     progress_line("CMake: -- Configuring done", 0.55f)),
        std::string::npos)
        << run.out;
    EXPECT_TRUE(run.out.ends_with(built(release))) << run.out;
    // The note is also logged as a "=== " block, and configure then gets an extra option turning
    // FidelityFX off. The build still succeeds.
    EXPECT_NE(release.log().find("\n=== " + note +
                                 "\n\n=== " + kzm4::builder::quoted(release / "cmake.exe") +
                                 " \"--preset\" \"win-amd64-relwithdebinfo-lean\" "
                                 "\"-DVANTREL_ENABLE_FIDELITYFX=OFF\"\n"),
              std::string::npos)
        << release.log();
  }
}

}  // namespace
