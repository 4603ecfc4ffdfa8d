// The build pipeline in-process: the caret refusal, staging, code generation, CMake, placing.
#include "kzm4/builder/pipeline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "extract_internal.h"
#include "fake_tools.h"
#include "kzm4/builder/console.h"
#include "kzm4/builder/extract.h"
#include "kzm4/builder/runner.h"
#include "kzm4/text.h"
#include "pipeline_internal.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "runner_internal.h"
#include "test_support.h"
#include "to_u32.h"

namespace {

namespace fs = std::filesystem;
using kzm4::test::fs_path;
using kzm4::test::TempDir;
using platform::path_join;

// "<program>/out/build/win-amd64-relwithdebinfo-lean". The fake CMake's build script writes
// kzm4retail.exe here, and copy_runtime_dlls reads its DLLs from here.
std::string build_dir(const std::string& program) {
  return path_join(path_join(program, "out/build"), "win-amd64-relwithdebinfo-lean");
}

// The whole refusal text is compared, so any wording change must change this test. A path without
// '^' gives no text at all.
TEST(CaretPath, RefusedWithSixLines) {
  EXPECT_EQ(kzm4::builder::caret_path_problem("C:\\a^b\\kit"),
            "This folder's path contains a '^' character:\n"
            "  C:\\a^b\\kit\n"
            "\n"
            "The Windows build tools cannot handle it (cmd.exe treats '^' as an escape\n"
            "character), and the build would fail at the final link step. Move or rename\n"
            "the folder so no '^' appears in its path, then run this again.");
  EXPECT_EQ(kzm4::builder::caret_path_problem("C:\\plain\\kit"), std::nullopt);
}

// A report's fraction is done/total*0.42+0.56; for example, 12/340 gives about 0.0353*0.42+0.56 =
// 0.5748. The shown count drops the fraction and saturates, but the fraction uses the raw value,
// so 1.5/3 shows 1 yet gives 0.77, and -2/10 shows 0 yet gives 0.476. The fraction is not clamped
// (5/3 gives 1.26). The text after the bracket is trimmed and follows two spaces. A zero, negative
// or NaN total, a missing number, a missing bracket or a leading space gives no report.
TEST(BuildCounter, StepCountersBecomeReports) {
  struct Case {
    std::string line;
    std::string message;  // empty: no report
    float fraction;
  } cases[] = {
      {"[12/340] Building CXX object x.obj", "Compiling 12/340  Building CXX object x.obj",
       12.0f / 340.0f * 0.42f + 0.56f},
      {"[ 7 / 9 ]", "Compiling 7/9  ", 7.0f / 9.0f * 0.42f + 0.56f},
      {"[5/3] x", "Compiling 5/3  x", 5.0f / 3.0f * 0.42f + 0.56f},
      {"[1.5/3] x", "Compiling 1/3  x", 0.77f},
      {"[-2/10] x", "Compiling 0/10  x", -0.2f * 0.42f + 0.56f},
      {"[1e10/1e10]   linking  ", "Compiling 4294967295/4294967295  linking", 0.98f},
      {"[1/2] Building x[0].obj", "Compiling 1/2  Building x[0].obj", 0.5f * 0.42f + 0.56f},
      // Read as floats straight away: through a double the first would be 16777216.
      {"[16777217.000000001/16777218] x", "Compiling 16777218/16777218  x", 0.98f},
      {"[0/0] x", "", 0},
      {"[5/] x", "", 0},
      {"[a/b] x", "", 0},
      {"12/340 x", "", 0},
      {"[12/340 x", "", 0},
      {" [1/2] x", "", 0},
      {"[1/-2] x", "", 0},
      {"[1/nan] x", "", 0},
  };
  // A fresh sink per case, so one line's reports never count against the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    kzm4::test::RecordingSink sink;
    kzm4::builder::parse_build_counter(c.line, sink);
    if (c.message.empty()) {
      EXPECT_TRUE(sink.reports.empty());
      continue;
    }
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].message, c.message);
    EXPECT_FLOAT_EQ(sink.reports[0].fraction, c.fraction);
  }
}

// Truncates toward zero (52.999996 gives 52, not 53); negatives and NaN become 0, and anything
// past 4294967295, including infinity, becomes 4294967295.
TEST(ToU32, DropsTheFractionAndSaturates) {
  EXPECT_EQ(kzm4::builder::to_u32(52.999996f), 52u);
  EXPECT_EQ(kzm4::builder::to_u32(-3.0f), 0u);
  EXPECT_EQ(kzm4::builder::to_u32(std::numeric_limits<float>::quiet_NaN()), 0u);
  EXPECT_EQ(kzm4::builder::to_u32(1e20f), 4294967295u);
  EXPECT_EQ(kzm4::builder::to_u32(std::numeric_limits<float>::infinity()), 4294967295u);
}

// Each test starts with a default.xex of the expected size and the five base tools in the release
// folder. It also has two CMake scripts: configure prints one line, and build prints two step
// counters and writes a 5-byte kzm4retail.exe into build_dir.
class BuildGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kzm4::test::write_text(path_join(game, "default.xex"), "");
    // Only the size is set; the grown file is filled with zero bytes.
    fs::resize_file(fs_path(path_join(game, "default.xex")), kzm4::builder::USA_REV1_XEX_SIZE);
    kzm4::test::install_base_tools(program);
    cmake = path_join(program, "cmake.exe");
    // The doubled backslash puts a literal "\n" inside the script's output text, while the real
    // newline ends the script line.
    kzm4::test::write_tool_script(cmake, "--preset", "out -- Configuring done\\n\n");
    kzm4::test::write_tool_script(cmake, "--build",
                                  "out [1/2] Building a\\n\nfile " +
                                      path_join(build_dir(program), "kzm4retail.exe") +
                                      " 5\nout [2/2] Linking\\n\n");
  }
  // All calls share the fixture's sink, so reports pile up across builds until a test clears them.
  platform::Result<std::string> build() { return kzm4::builder::build_game(program, sink); }
  // Installs a fake generator at `rel` under the release folder, whose script runs when its first
  // argument is "codegen".
  std::string generator(std::string_view rel, std::string_view script) {
    std::string tool =
        kzm4::test::install_fake_tool(platform::path_parent(path_join(program, rel)).value(),
                                      platform::path_file_name(path_join(program, rel)).value());
    kzm4::test::write_tool_script(tool, "codegen", script);
    return tool;
  }

  TempDir dir{"kzm4-build"};
  std::string program = dir / "release";
  std::string game = path_join(program, "game");
  std::string cmake;
  // The generator writes generated/kzm4/sources.cmake relative to its working directory, which is
  // the release folder. Without this line a build fails with "Codegen produced no sources".
  std::string marker_line = "file generated/kzm4/sources.cmake 1\n";
  kzm4::test::RecordingSink sink;
};

TEST_F(BuildGameTest, GeneratesConfiguresBuildsAndPlaces) {
  // The padded output line shows trimmed as "Codegen: translating", and the all-blank line yields
  // no report at all.
  std::string gen = generator("vantrelrd.exe", "out  translating \\n\nout    \\n\n" + marker_line);
  // The older executable must be replaced: the result is checked for the 5 bytes the fake build
  // wrote.
  kzm4::test::write_text(path_join(program, "kzm4retail.exe"), "older build");
  // Staged from another dump earlier, of the same size: replaced all the same.
  const std::string staged = path_join(path_join(program, "assets"), "game/kzm4.xex");
  kzm4::test::write_text(staged, "staged from another dump");
  fs::resize_file(fs_path(staged), kzm4::builder::USA_REV1_XEX_SIZE);
  auto result = build();
  ASSERT_TRUE(result.ok()) << result.error().text;
  EXPECT_EQ(result.value(), path_join(program, "kzm4retail.exe"));
  EXPECT_EQ(platform::file_size(result.value()).value(), 5u);
  // Only the content differs from default.xex, so equality shows the content was copied, not just
  // the size checked.
  EXPECT_TRUE(kzm4::test::read_text(staged) ==
              kzm4::test::read_text(path_join(game, "default.xex")));
  // One message per stage and per output line, in pipeline order, ending with the success line.
  EXPECT_EQ(sink.messages(),
            (std::vector<std::string>{
                "Translating the game code (codegen)...", "Codegen: translating",
                "Configuring the build...", "CMake: -- Configuring done",
                "Compiling (this takes a while; progress is real)...", "Compiling 1/2  Building a",
                "Compiling 2/2  Linking", "Done. Run KZM4Launcher.exe."}));
  auto gen_calls = kzm4::test::tool_calls(gen);
  ASSERT_EQ(gen_calls.size(), 1u);
  // The manifest path is relative, which only works because the generator runs in the release
  // folder.
  EXPECT_EQ(gen_calls[0]["args"], nlohmann::json::array({"codegen", "./kzm4retail_manifest.toml"}));
  auto cmake_calls = kzm4::test::tool_calls(cmake);
  ASSERT_EQ(cmake_calls.size(), 2u);
  EXPECT_EQ(cmake_calls[0]["args"],
            nlohmann::json::array({"--preset", "win-amd64-relwithdebinfo-lean"}));
  EXPECT_EQ(cmake_calls[1]["args"],
            nlohmann::json::array({"--build", "--preset", "win-amd64-relwithdebinfo-lean"}));
  // CMake sees the tools' folder in front of PATH.
  EXPECT_TRUE(cmake_calls[0]["path"].get<std::string>().starts_with(program)) << cmake_calls[0];
  // fs::equivalent is used because the recorded cwd may be spelled differently from `program`.
  for (const auto& call : {gen_calls[0], cmake_calls[0], cmake_calls[1]}) {
    EXPECT_TRUE(fs::equivalent(fs_path(call["cwd"].get<std::string>()), fs_path(program)));
  }

  // Generated sources are reused from then on, without looking for a generator.
  fs::remove(fs_path(gen));
  sink.reports.clear();
  ASSERT_TRUE(build().ok());
  // The reuse report comes first, at fraction 0.5, and configuring follows straight after.
  EXPECT_EQ(sink.messages()[0], "Reusing existing generated code.");
  EXPECT_FLOAT_EQ(sink.reports[0].fraction, 0.5f);
  EXPECT_EQ(sink.messages()[1], "Configuring the build...");
}

// The console shows a build step while the build still runs: the reports of each batch of lines
// are written once the batch is handled, not held until the build ends.
TEST_F(BuildGameTest, ProgressShowsWhileTheBuildRuns) {
  // The script sleeps 2000 ms after the first counter and only then creates `woke`. Every console
  // write made after that point is tagged "<later>".
  generator("vantrelrd.exe", marker_line);
  const std::string woke = dir / "woke";
  kzm4::test::write_tool_script(cmake, "--build",
                                "out [1/2] Building a\\n\nsleep 2000\nfile " + woke + " 0\nfile " +
                                    path_join(build_dir(program), "kzm4retail.exe") +
                                    " 5\nout [2/2] Linking\\n\n");
  // Standard output, each write marked with whether the build had woken up by then.
  class Screen final : public kzm4::builder::ConsoleStreams {
   public:
    explicit Screen(std::string woke) : woke_(std::move(woke)) {}
    void write_out(std::string_view text) override {
      // The check runs at each write, so the tag records when the text reached the console, not
      // when the build printed it.
      out += (platform::path_exists(woke_) ? "<later>" : "") + std::string(text);
    }
    void write_err(std::string_view) override {}
    void flush_out() override {}
    std::optional<std::string> read_line() override { return std::nullopt; }
    std::string out;

   private:
    std::string woke_;
  } screen(woke);
  kzm4::builder::ConsoleProgress progress(screen);
  ASSERT_TRUE(kzm4::builder::build_game(program, progress).ok());
  const std::size_t first = screen.out.find("Compiling 1/2  Building a");
  ASSERT_NE(first, std::string::npos) << screen.out;
  // The success line is written after the build ends, so "<later>" always occurs. The first
  // counter must come before it, or it was held back until the end.
  EXPECT_LT(first, screen.out.find("<later>")) << screen.out;
}

// The generator candidates in their order: the first one present runs, whichever come after it.
TEST_F(BuildGameTest, TheFirstGeneratorCandidatePresentIsUsed) {
  const std::vector<std::string> candidates = {
      "vantrelrd.exe", "vantrel.exe",
      "out/build/win-amd64-relwithdebinfo-lean/sdk-bin/vantrelrd.exe",
      "thirdparty/vantrel-sdk/build/vantrel.exe"};
  // Each pass installs the candidates from `first` onward, so each position is tried as the first
  // one present.
  for (size_t first = 0; first < candidates.size(); ++first) {
    SCOPED_TRACE(candidates[first]);
    // Without this the sources from the previous pass would be reused and no generator would run.
    fs::remove_all(fs_path(path_join(program, "generated")));
    std::vector<std::string> installed;
    for (size_t i = first; i < candidates.size(); ++i) {
      installed.push_back(generator(candidates[i], marker_line));
      // Reinstalling at the same path can leave calls from an earlier pass, which would spoil the
      // count below.
      fs::remove(fs_path(installed.back() + ".calls"));
    }
    ASSERT_TRUE(build().ok());
    for (size_t i = 0; i < installed.size(); ++i) {
      EXPECT_EQ(kzm4::test::tool_calls(installed[i]).size(), i == 0 ? 1u : 0u) << installed[i];
    }
    // The next pass starts one candidate later, so this one must be gone, not merely left
    // uncalled.
    fs::remove(fs_path(installed[0]));
  }
}

// Cases run in order on one fixture, and each builds on the state left by the one before. After
// "configure fails" the sources exist and are reused, "build fails" blanks the configure script
// again, and "no default.xex" runs with cmake.exe already gone yet still gets the extract message.
TEST_F(BuildGameTest, FailuresOfEachStep) {
  // Failures that have tool output end with this pointer to the log.
  const std::string log = "(full log: " + path_join(program, "compiler.log") + ")";
  struct Case {
    std::string name;
    std::function<void()> prepare;
    std::string text;
  } cases[] = {
      {"no generator", [] {},
       "vantrelrd.exe is missing - it ships next to compiler.exe; re-extract the release zip"},
      {"generator fails", [&] { generator("vantrel.exe", "err error: no manifest\\n\nexit 2\n"); },
       "Codegen failed:\nerror: no manifest\n" + log},
      {"generator writes nothing", [&] { generator("vantrel.exe", "out ok\\n\n"); },
       "Codegen produced no sources - see compiler.log"},
      {"configure fails",
       [&] {
         generator("vantrel.exe", marker_line);
         kzm4::test::write_tool_script(cmake, "--preset", "out CMake Error at x\\n\nexit 1\n");
       },
       "CMake configure failed:\nCMake Error at x\n" + log},
      {"build fails",
       [&] {
         kzm4::test::write_tool_script(cmake, "--preset", "");
         kzm4::test::write_tool_script(cmake, "--build",
                                       "out [1/9] a\\n\nout FAILED: a.obj\\n\nexit 1\n");
       },
       "Build failed:\nFAILED: a.obj\n" + log},
      {"no executable built", [&] { kzm4::test::write_tool_script(cmake, "--build", ""); },
       "The build finished but kzm4retail.exe is missing - see compiler.log"},
      {"no cmake", [&] { fs::remove(fs_path(cmake)); },
       "cmake.exe not found. Install CMake (the compiler offers to do this) and re-run."},
      {"no default.xex", [&] { fs::remove(fs_path(path_join(game, "default.xex"))); },
       "Extract an ISO first."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    auto result = build();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text, c.text);
  }
}

// A kzm4retail.exe that cannot be replaced (the game is running, or it is read-only) fails the
// build with the system's text, and the DLLs stay where they were.
TEST_F(BuildGameTest, PlacingTheExecutableFails) {
  // Sources already exist, so codegen is skipped and no generator is needed.
  kzm4::test::write_text(path_join(program, "generated/kzm4/sources.cmake"), "");
  kzm4::test::write_text(path_join(path_join(build_dir(program), "bin"), "vantrel.dll"), "new");
  const std::string placed = path_join(program, "kzm4retail.exe");
  kzm4::test::write_text(placed, "the running game");
  const auto writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  // Removing all write bits makes replacing the executable fail.
  fs::permissions(fs_path(placed), writable, fs::perm_options::remove);
  auto result = build();
  // Write access is restored before any ASSERT can return early, so the temporary folder can still
  // be removed.
  fs::permissions(fs_path(placed), fs::perms::owner_write, fs::perm_options::add);
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(kzm4::test::is_system_error_text(result.error().text)) << result.error().text;
  EXPECT_EQ(kzm4::test::read_text(placed), "the running game");
  // The DLL in bin was not copied, so a failed placing leaves the folder's DLLs as they were.
  EXPECT_FALSE(platform::path_exists(path_join(program, "vantrel.dll")));
  EXPECT_NE(sink.messages().back(), "Done. Run KZM4Launcher.exe.");
}

TEST_F(BuildGameTest, StagingFailures) {
  // A folder where the staged xex belongs makes the copy fail.
  kzm4::test::make_dirs(path_join(path_join(program, "assets"), "game/kzm4.xex"));
  auto staged = build();
  ASSERT_FALSE(staged.ok());
  ASSERT_TRUE(staged.error().text.starts_with("cannot stage kzm4.xex: "));
  // The prefix "cannot stage kzm4.xex: " is 23 characters, so the rest must be the system's text.
  EXPECT_TRUE(kzm4::test::is_system_error_text(staged.error().text.substr(23)));

  fs::remove_all(fs_path(path_join(program, "assets")));
  // With assets a plain file, creating the staging folder fails; the error is the system's text
  // without a prefix.
  kzm4::test::write_text(path_join(program, "assets"), "a file");
  auto folder = build();
  ASSERT_FALSE(folder.ok());
  EXPECT_TRUE(kzm4::test::is_system_error_text(folder.error().text)) << folder.error().text;
}

// A path beyond ASCII: FidelityFX is left out, and the log and the progress say why.
TEST_F(BuildGameTest, NonAsciiFolderLeavesFidelityFxOut) {
  std::string spiele = dir / "Spiele Büro";
  // Renames the release folder so every path in it holds a character beyond ASCII. The fixture's
  // cmake path and build script both name the old folder, so they are set again.
  fs::rename(fs_path(program), fs_path(spiele));
  program = spiele;
  cmake = path_join(program, "cmake.exe");
  kzm4::test::write_tool_script(cmake, "--build",
                                "file " + path_join(build_dir(program), "kzm4retail.exe") + " 5\n");
  // Existing sources mean no generator runs.
  kzm4::test::write_text(path_join(program, "generated/kzm4/sources.cmake"), "");
  ASSERT_TRUE(build().ok());
  const std::string note =
      "Note: 'ü' in this folder's path breaks the FidelityFX shader compiler, so this build "
      "leaves FidelityFX out (CAS / FSR unavailable). Move the folder somewhere without that "
      "character to get them.";
  // The note is the third report, at fraction 0.53.
  EXPECT_EQ(sink.messages()[2], note);
  EXPECT_FLOAT_EQ(sink.reports[2].fraction, 0.53f);
  // The configure call gets the extra define that turns FidelityFX off.
  EXPECT_EQ(kzm4::test::tool_calls(cmake)[0]["args"],
            nlohmann::json::array(
                {"--preset", "win-amd64-relwithdebinfo-lean", "-DVANTREL_ENABLE_FIDELITYFX=OFF"}));
  auto log = kzm4::test::read_text(path_join(program, "compiler.log")).value_or("");
  // Offset 0: the note, as a "===" section line, is the first thing in compiler.log.
  EXPECT_EQ(log.find("\n=== " + note + "\n"), 0u) << log;
}

// Copies every file ending in ".dll", whatever the case, with its case kept, from the build folder
// and its sdk-bin, bin, vantrel-sdk and ffx-bin folders into the release folder. A later folder's
// copy wins: bin beats the build folder, ffx-bin beats sdk-bin, and vantrel-sdk beats ffx-bin.
// Other files and a bare ".dll" are not copied.
TEST(RuntimeDlls, EveryFolderInOrderTheLastCopyWins) {
  TempDir dir("kzm4-dlls");
  std::string build = build_dir(dir.path());
  kzm4::test::write_text(path_join(build, "a.dll"), "build");
  kzm4::test::write_text(path_join(build, "Foo.DLL"), "build");
  kzm4::test::write_text(path_join(build, "notes.txt"), "x");
  kzm4::test::write_text(path_join(build, ".dll"), "x");
  kzm4::test::write_text(path_join(path_join(build, "sdk-bin"), "b.dll"), "sdk");
  kzm4::test::write_text(path_join(path_join(build, "bin"), "a.dll"), "bin");
  kzm4::test::write_text(path_join(path_join(build, "vantrel-sdk"), "c.Dll"), "vantrel");
  kzm4::test::write_text(path_join(path_join(build, "ffx-bin"), "d.dll"), "ffx");
  // A name in three folders: each later folder's copy replaces the one before.
  kzm4::test::write_text(path_join(path_join(build, "sdk-bin"), "e.dll"), "sdk");
  kzm4::test::write_text(path_join(path_join(build, "ffx-bin"), "e.dll"), "ffx");
  kzm4::test::write_text(path_join(path_join(build, "ffx-bin"), "f.dll"), "ffx");
  kzm4::test::write_text(path_join(path_join(build, "vantrel-sdk"), "f.dll"), "vantrel");
  kzm4::builder::copy_runtime_dlls(dir.path());
  EXPECT_EQ(kzm4::test::read_text(dir / "a.dll"), "bin");
  EXPECT_EQ(kzm4::test::read_text(dir / "b.dll"), "sdk");
  EXPECT_EQ(kzm4::test::read_text(dir / "c.Dll"), "vantrel");
  EXPECT_EQ(kzm4::test::read_text(dir / "Foo.DLL"), "build");
  EXPECT_EQ(kzm4::test::read_text(dir / "d.dll"), "ffx");
  EXPECT_EQ(kzm4::test::read_text(dir / "e.dll"), "ffx");
  EXPECT_EQ(kzm4::test::read_text(dir / "f.dll"), "vantrel");
  EXPECT_FALSE(platform::path_exists(dir / "notes.txt"));
  EXPECT_FALSE(platform::path_exists(dir / ".dll"));
  // Never fails, also without a build folder.
  TempDir empty("kzm4-dlls-none");
  // No build folder: the call returns and nothing is checked beyond that.
  kzm4::builder::copy_runtime_dlls(empty.path());
}

// A copy that fails (a folder named like a DLL) loses only that file: the rest are copied.
TEST(RuntimeDlls, AFailedCopyStopsNothing) {
  TempDir dir("kzm4-dlls-failing");
  std::string build = build_dir(dir.path());
  // A folder named a.dll sits where a file is expected, so copying it fails.
  kzm4::test::make_dirs(path_join(build, "a.dll"));
  kzm4::test::write_text(path_join(path_join(build, "bin"), "z.dll"), "bin");
  kzm4::builder::copy_runtime_dlls(dir.path());
  EXPECT_FALSE(platform::path_exists(dir / "a.dll"));
  // z.dll, in a later folder, is still copied.
  EXPECT_EQ(kzm4::test::read_text(dir / "z.dll"), "bin");
}

// compiler.log is text: a typed path's bytes that are not UTF-8 show there as U+FFFD, and
// everything else goes on with the path as typed.
TEST(RunPipeline, LogStaysTextForAPathThatIsNot) {
  TempDir dir("kzm4-log-text");
  const std::string program = dir / "release";
  kzm4::test::make_dirs(program);
  kzm4::test::RecordingSink sink;
  // The 0xff byte makes this path invalid UTF-8, and the file does not exist.
  const std::string missing = dir / "dump\xff.iso";
  auto result = kzm4::builder::run_pipeline(missing, program, sink);
  ASSERT_FALSE(result.ok());
  // The error keeps the path exactly as typed.
  EXPECT_EQ(result.error().text, "No such file: " + missing);
  const std::string log_file = path_join(program, "compiler.log");
  // The log holds only its header and the cleaned-up path: nothing else is written before the
  // missing-file check.
  EXPECT_EQ(kzm4::test::read_text(log_file),
            "KZM4 compiler log\niso: " + kzm4::to_valid_utf8(missing) + "\n");
  if (kzm4::test::on_windows()) return;  // a Windows path is always text

  // The extract-xiso section's title names the image too.
  const std::string image = dir / "disc\xff.iso";
  // An empty image passes the existence check, so the run reaches the extractor, which is scripted
  // to exit 1.
  kzm4::test::write_text(image, "");
  std::string xiso = kzm4::test::install_fake_tool(program, "extract-xiso.exe");
  kzm4::test::write_tool_script(xiso, "-x", "exit 1\n");
  ASSERT_FALSE(kzm4::builder::run_pipeline(image, program, sink).ok());
  auto log = kzm4::test::read_text(log_file).value_or("");
  // The log stays valid UTF-8 even though a section title names the raw path.
  EXPECT_TRUE(kzm4::is_valid_utf8(log)) << log;
  EXPECT_NE(log.find(kzm4::builder::quoted(kzm4::to_valid_utf8(image))), std::string::npos) << log;
  // The extractor still ran exactly once.
  ASSERT_EQ(kzm4::test::tool_calls(xiso).size(), 1u);
}

// A '^' in the release folder stops everything before any side effect: no log, no game folder, no
// extractor call and no report.
TEST(RunPipeline, CaretFolderWritesNothing) {
  TempDir dir("kzm4-caret");
  std::string program = dir / "a^b";
  kzm4::test::install_base_tools(program);
  std::string xiso = kzm4::test::install_fake_tool(program, "extract-xiso.exe");
  kzm4::test::RecordingSink sink;
  auto result = kzm4::builder::run_pipeline(dir / "x.iso", program, sink);
  ASSERT_FALSE(result.ok());
  // The path in the refusal is shown as given.
  EXPECT_TRUE(result.error().text.starts_with("This folder's path contains a '^' character:\n  " +
                                              program + "\n"));
  EXPECT_FALSE(platform::path_exists(path_join(program, "compiler.log")));
  EXPECT_FALSE(platform::path_exists(path_join(program, "game")));
  EXPECT_TRUE(kzm4::test::tool_calls(xiso).empty());
  EXPECT_TRUE(sink.reports.empty());
}

}  // namespace
