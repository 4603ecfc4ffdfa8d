// Starting real child processes: the fake game for detached starts, the echo child for captured
// runs.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using kzm4::test::exe_suffix;
using kzm4::test::fs_path;
using kzm4::test::on_windows;
using kzm4::test::TempDir;
using kzm4::test::wait_for_game_record;

// fs::equivalent compares file identity, so different spellings of one folder match. The
// error_code overload makes a missing path give false instead of throwing.
bool same_folder(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(fs_path(a), fs_path(b), ec);
}

// Each test installs the fake game into a fresh temporary folder whose name holds a space and "é",
// so every start passes such a path.
class SpawnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game = kzm4::test::install_program("fake_game", game_folder,
                                       "kzm4retail" + std::string(exe_suffix()));
  }

  // Fields in SpawnRequest's order: program, arguments, an empty working folder (the child keeps
  // ours) and no environment change.
  platform::SpawnRequest request(std::vector<std::string> args = {}) const {
    return platform::SpawnRequest{game, std::move(args), "", std::nullopt};
  }

  TempDir dir{"kzm4-spawn"};
  std::string game_folder = dir / "game folder é";
  std::string game;
};

TEST_F(SpawnTest, EveryArgumentArrivesWhole) {
  // Quotes, backslashes before quotes and at the end, empty strings, shell characters and
  // non-ASCII text. Each must reach the game as exactly one unchanged argument, as the game's
  // record shows.
  const std::vector<std::string> args = {
      "--game_data_root",
      "C:\\Kzm\\game",
      "with space",
      "tab\there",
      "new\nline",
      "say \"hi\"",
      "\"",
      "a\\\"b",
      "a\\\\\"b",
      "dir with space\\",
      "end\\\\",
      "C:\\dir\\",
      "a b\\\\\\",
      "",
      "é Кириллица 中文 🎮",
      "\\\\server\\share\\",
      "'single' $HOME * ; | &",
      "--log_file",
      "C:\\Temp\\KZM4Launcher/kzm4.log",
      "",
  };
  // nullopt means the start succeeded; otherwise a failure carries its text.
  ASSERT_EQ(platform::spawn_detached(request(args)), std::nullopt);
  // The fake game writes its record into its own folder; this waits for it to appear.
  auto record = wait_for_game_record(game_folder);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ((*record)["args"].get<std::vector<std::string>>(), args);
}

TEST_F(SpawnTest, StartsInTheWorkingFolder) {
  std::string work = dir / "work folder Кириллица";
  kzm4::test::make_dirs(work);
  auto req = request();
  req.working_folder = work;
  ASSERT_EQ(platform::spawn_detached(req), std::nullopt);
  auto record = wait_for_game_record(game_folder);
  ASSERT_TRUE(record.has_value());
  EXPECT_TRUE(same_folder((*record)["cwd"].get<std::string>(), work)) << (*record)["cwd"];
}

TEST_F(SpawnTest, NoWorkingFolderKeepsOurs) {
  ASSERT_EQ(platform::spawn_detached(request()), std::nullopt);
  auto record = wait_for_game_record(game_folder);
  ASSERT_TRUE(record.has_value());
  EXPECT_TRUE(
      same_folder((*record)["cwd"].get<std::string>(), kzm4::test::utf8_of(fs::current_path())));
}

// A relative program path means the same file as for us, whatever the child's working folder.
TEST_F(SpawnTest, RelativeProgramWithAWorkingFolder) {
  std::string work = dir / "work";
  kzm4::test::make_dirs(work);
  // The test's working folder moves to dir so the relative program path resolves there. It is
  // restored before any ASSERT, so a failed assertion cannot leave the process inside the
  // temporary folder.
  fs::path old_cwd = fs::current_path();
  fs::current_path(fs_path(dir.path()));
  auto req = request({"relative"});
  req.program = platform::path_join("game folder é", "kzm4retail" + std::string(exe_suffix()));
  req.working_folder = work;
  auto failed = platform::spawn_detached(req);
  fs::current_path(old_cwd);
  // The message is built only when the assertion fails, that is when failed holds a value.
  ASSERT_EQ(failed, std::nullopt) << failed->text;
  auto record = wait_for_game_record(game_folder);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ((*record)["args"], nlohmann::json::array({"relative"}));
  EXPECT_TRUE(same_folder((*record)["cwd"].get<std::string>(), work));
}

TEST_F(SpawnTest, EnvironmentVariableSetOrPassedOn) {
  // The parent sets VTR_DIAG=1. The child must inherit it when set_env is empty, get the new value
  // when it is replaced, and see an empty value kept as set.
  ASSERT_TRUE(platform::set_env("VTR_DIAG", "1"));
  struct Case {
    const char* name;
    std::optional<std::pair<std::string, std::string>> set_env;
    std::string seen;
  } cases[] = {
      {"passed on", std::nullopt, "1"},
      {"replaced", std::pair<std::string, std::string>{"VTR_DIAG", "0"}, "0"},
      {"replaced with an empty value", std::pair<std::string, std::string>{"VTR_DIAG", ""}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the previous record ensures the wait sees this case's run, not the last one's.
    fs::remove(fs_path(platform::path_join(game_folder, "fake_game_record.json")));
    auto req = request();
    req.set_env = c.set_env;
    ASSERT_EQ(platform::spawn_detached(req), std::nullopt);
    auto record = wait_for_game_record(game_folder);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ((*record)["vtr_diag"], c.seen);
  }
}

// Windows names compare without letter case: the variable is replaced, not added twice.
TEST_F(SpawnTest, WindowsVariableNamesIgnoreCase) {
  if (!on_windows()) GTEST_SKIP() << "POSIX names are case-sensitive";
  ASSERT_TRUE(platform::set_env("VTR_DIAG", "1"));
  auto req = request();
  req.set_env = std::pair<std::string, std::string>{"vtr_diag", "0"};
  ASSERT_EQ(platform::spawn_detached(req), std::nullopt);
  auto record = wait_for_game_record(game_folder);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ((*record)["vtr_diag"], "0");
}

TEST_F(SpawnTest, FailedStartsGiveTheSystemText) {
  std::string not_executable = dir / "notes.txt";
  kzm4::test::write_text(not_executable, "not a program\n");
  struct Case {
    const char* name;
    std::string program;
    std::string working_folder;
    bool posix_only;
  } cases[] = {
      {"missing program", dir / "missing.exe", "", false},
      {"folder as program", game_folder, "", false},
      {"missing working folder", game, dir / "missing", false},
      {"not executable", not_executable, "", true},
  };
  for (const auto& c : cases) {
    // "not executable" applies only off Windows.
    if (c.posix_only && on_windows()) continue;
    SCOPED_TRACE(c.name);
    auto failed = platform::spawn_detached({c.program, {"x"}, c.working_folder, std::nullopt});
    ASSERT_NE(failed, std::nullopt);
    EXPECT_TRUE(kzm4::test::is_system_error_text(failed->text)) << failed->text;
  }
  // Code 2 is file-not-found both as a POSIX errno and as a Windows error, so the same ending is
  // expected on every host.
  auto missing = platform::spawn_detached({dir / "missing.exe", {}, "", std::nullopt});
  ASSERT_NE(missing, std::nullopt);
  EXPECT_TRUE(missing->text.ends_with("(os error 2)")) << missing->text;
  // No record proves that none of the failed starts ran the game.
  EXPECT_FALSE(platform::path_exists(platform::path_join(game_folder, "fake_game_record.json")));
}

class CapturedRunTest : public ::testing::Test {
 protected:
  // run_captured feeds `input` to the child and returns its exit code with everything written to
  // stdout and stderr.
  platform::Result<platform::CapturedRun> run(std::vector<std::string> args,
                                              std::string_view input) {
    return platform::run_captured({echo, std::move(args), "", std::nullopt}, input);
  }

  std::string echo = kzm4::test::built_program("echo_child");
};

TEST_F(CapturedRunTest, FeedsInputAndCapturesBothStreams) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int exit_code;
    std::string out;
    std::string err;
  } cases[] = {
      {{}, "", 0, "", ""},
      {{"7", "two words", "", "é"},
       "one\ntwo\n\nlast",
       7,
       "[one]\n[two]\n[]\n[last]\n",
       "arg[7]\narg[two words]\narg[]\narg[é]\n<one>\n<two>\n<>\n<last>\n"},
      {{"0"}, "crlf\r\n中文 🎮\n", 0, "[crlf\r]\n[中文 🎮]\n", "arg[0]\n<crlf\r>\n<中文 🎮>\n"},
      {{"255", "a\\\"b"}, "", 255, "", "arg[255]\narg[a\\\"b]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exit_code);
    auto result = run(c.args, c.input);
    ASSERT_TRUE(result.ok()) << result.error().text;
    EXPECT_EQ(result.value().exit_code, c.exit_code);
    EXPECT_EQ(result.value().out, c.out);
    EXPECT_EQ(result.value().err, c.err);
  }
}

// Far more than a pipe holds, in and out on both streams at once: nothing may block.
TEST_F(CapturedRunTest, LargeStreamsDoNotDeadlock) {
  // 3000 lines of about 105 bytes give over 300 KB each way, so a sequence of blocking writes then
  // reads would stall.
  std::string input, out, err;
  for (int i = 0; i < 3000; ++i) {
    std::string line = std::to_string(i) + std::string(100, 'x');
    input += line + "\n";
    out += "[" + line + "]\n";
    err += "<" + line + ">\n";
  }
  auto result = run({}, input);
  ASSERT_TRUE(result.ok()) << result.error().text;
  EXPECT_EQ(result.value().exit_code, 0);
  // EXPECT_TRUE on == prints only the sizes on failure instead of dumping both strings.
  EXPECT_TRUE(result.value().out == out) << result.value().out.size() << " bytes";
  EXPECT_TRUE(result.value().err == err) << result.value().err.size() << " bytes";
}

// The fake game never reads its input: feeding it must neither hang nor end this process.
TEST_F(CapturedRunTest, ChildThatIgnoresItsInput) {
  TempDir dir("kzm4-captured");
  std::string game = kzm4::test::install_program("fake_game", dir.path(),
                                                 "kzm4retail" + std::string(exe_suffix()));
  // 4 MiB (4 << 20) of input the game never reads. The run must still end with exit code 0,
  // neither hanging nor ending this process.
  auto result =
      platform::run_captured({game, {"--x"}, "", std::nullopt}, std::string(4 << 20, 'i'));
  ASSERT_TRUE(result.ok()) << result.error().text;
  EXPECT_EQ(result.value().exit_code, 0);
  EXPECT_TRUE(platform::path_exists(dir / "fake_game_record.json"));
}

TEST_F(CapturedRunTest, MissingProgramIsAnError) {
  TempDir dir("kzm4-captured");
  // A program that cannot start is an error result, not an exit code, and its text ends in the
  // system's file-not-found code.
  auto result = platform::run_captured({dir / "missing.exe", {}, "", std::nullopt}, "input");
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().text.ends_with("(os error 2)")) << result.error().text;
}

}  // namespace
