// Tests of the game launch against the fake game: checks, cvar file, command line, environment.
#include "kzm4/launch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kzm4/config.h"
#include "kzm4/detect.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "test_support.h"

namespace kzm4 {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

constexpr std::string_view HEADER = "# Auto-generated cvar configuration\n";

// An all-default play launch writes these lines, in byte order of the keys.
constexpr std::string_view PLAY_LINES =
    "anisotropic_override = 3\n"
    "aspect_ratio = -1.000000\n"
    "audio_mute = false\n"
    "d3d12_allow_variable_refresh_rate_and_tearing = false\n"
    "draw_resolution_scale_x = 1\n"
    "draw_resolution_scale_y = 1\n"
    "frame_interp = false\n"
    "fullscreen = true\n"
    "gpu_upload_prefetch = true\n"
    "hid_sdl_directinput = false\n"
    "input_backend = \"sdl\"\n"
    "mnk_mode = true\n"
    "monitor = 0\n"
    "native_2x_msaa = true\n"
    "present_effect = \"cas\"\n"
    "present_letterbox = false\n"
    "resolution_scale = 2\n"
    "scaled_point_filter_linear = true\n"
    "shadow_quality = 0\n"
    "shadow_softness = 0.500000\n"
    "skip_intro = true\n"
    "ssao_strength = 0.000000\n"
    "swap_post_effect = \"none\"\n"
    "window_height = 0\n"
    "window_width = 0\n";

constexpr std::string_view DEV_LINES =
    "anisotropic_override = 3\n"
    "aspect_ratio = -1.000000\n"
    "audio_mute = false\n"
    "bind_kzm4_debug = \"F5\"\n"
    "bind_kzm4_freecam = \"F8\"\n"
    "bind_kzm4_mark = \"F6\"\n"
    "bind_kzm4_mib_beams = \"End\"\n"
    "bind_kzm4_overlay = \"Home\"\n"
    "bind_kzm4_qm_tuner = \"F11\"\n"
    "bind_kzm4_vp_event = \"F9\"\n"
    "d3d12_allow_variable_refresh_rate_and_tearing = false\n"
    "draw_resolution_scale_x = 1\n"
    "draw_resolution_scale_y = 1\n"
    "frame_interp = false\n"
    "fullscreen = true\n"
    "gpu_upload_prefetch = true\n"
    "hid_sdl_directinput = false\n"
    "input_backend = \"sdl\"\n"
    "kzm4_all_vs_stages = false\n"
    "kzm4_stage_info = false\n"
    "mnk_mode = true\n"
    "monitor = 0\n"
    "native_2x_msaa = true\n"
    "present_effect = \"cas\"\n"
    "present_letterbox = false\n"
    "resolution_scale = 2\n"
    "scaled_point_filter_linear = true\n"
    "shadow_quality = 0\n"
    "shadow_softness = 0.500000\n"
    "skip_intro = true\n"
    "ssao_strength = 0.000000\n"
    "swap_post_effect = \"none\"\n"
    "window_height = 0\n"
    "window_width = 0\n";

// Takes views so that std::string folders and literals mix freely; the joining itself is left to
// platform::path_join.
std::string join(std::string_view folder, std::string_view part) {
  return platform::path_join(folder, part);
}

// Builds expected file contents, as in cat(HEADER, PLAY_LINES) for a cvar file the launch created
// from nothing.
std::string cat(std::string_view a, std::string_view b) { return std::string(a) + std::string(b); }

// Makes `folder` the current folder for the scope.
class CurrentFolder {
 public:
  // The old current folder is saved before the change so that the destructor can restore it; it
  // still runs when an ASSERT returns early from the test body.
  explicit CurrentFolder(const std::string& folder) : saved_(fs::current_path()) {
    fs::current_path(test::fs_path(folder));
  }
  ~CurrentFolder() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

// Throws if `folder` is missing, since the iterator is built without an error_code; the refusal
// test expects an empty result, meaning no cvar file was written anywhere under the temporary
// root.
std::vector<std::string> toml_files_under(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(test::fs_path(folder))) {
    if (entry.path().extension() == ".toml") found.push_back(test::utf8_of(entry.path()));
  }
  return found;
}

// The exact argument list the fake game must record, in this order; the data root is passed on as
// given, so "data" stays relative and an empty text stays an empty argument.
std::vector<std::string> game_args(const std::string& data_root) {
  return {"--game_data_root", data_root,
          "--gpu_plugin",     "xenos",
          "--log_file",       platform::temp_folder().value() + "KZM4Launcher/kzm4.log",
          "--log_level",      "info"};
}

// A release folder with the fake game as kzm4retail.exe, a data folder with default.xex, and a
// launcher folder for launcher.json.
class LaunchGame : public ::testing::Test {
 protected:
  // The launch itself must then set VTR_DIAG for the play build: the play test expects "0" and the
  // dev test expects the inherited "1".
  void SetUp() override {
    // The play build must see 0 whatever the launcher inherited; the dev build inherits this.
    ASSERT_TRUE(platform::set_env("VTR_DIAG", "1"));
    test::make_dirs(launcher_);
    test::write_text(join(data_, "default.xex"), "xex");
  }

  // Places the fake game in `folder` as kzm4retail.exe and returns the path that the tests use as
  // an executable.
  std::string install_game(const std::string& folder) {
    return test::install_program("fake_game", folder, "kzm4retail.exe");
  }

  // Only the executable and the data root are set; use_dev stays false and the game map stays
  // empty, which is why a play launch writes exactly PLAY_LINES.
  Config play_config() {
    Config config;
    config.lean_exe = install_game(release_);
    config.data_root = data_;
    return config;
  }

  // What the game recorded; the record is removed so that a second launch writes a new one.
  nlohmann::json game_record(const std::string& folder) {
    // An empty result means no record appeared, which fails the test; the empty object returned
    // then makes later field checks fail rather than crash the fixture.
    auto record = test::wait_for_game_record(folder);
    EXPECT_TRUE(record) << "the game did not start in " << folder;
    std::error_code ec;
    fs::remove(test::fs_path(platform::path_join(folder, "fake_game_record.json")), ec);
    return record.value_or(nlohmann::json::object());
  }

  // A fake game that is still ending keeps its folder on Windows for a moment.
  void TearDown() override {
    // Up to 100 tries, 30 ms apart (about three seconds), stopping at the first removal that
    // reports no error; the error_code overload keeps a failed try from throwing.
    for (int i = 0; i < 100; ++i) {
      std::error_code ec;
      fs::remove_all(test::fs_path(root_.path()), ec);
      if (!ec) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  }

  // launcher.json must match config_to_json byte for byte; the refusal and start-failure tests
  // call this too, so the config is saved whether or not the game starts.
  void expect_saved(const Config& config) {
    EXPECT_EQ(test::read_text(join(launcher_, "launcher.json")), config_to_json(config));
  }

  // Members initialise in declaration order, so root_ must come first: the three folders below are
  // built from it.
  TempDir root_{"kzm4-launch"};
  std::string launcher_ = root_ / "launcher";
  std::string release_ = root_ / "release";
  std::string data_ = root_ / "data";
};

// The game's working folder is the executable's folder, and the cvar file goes beside the
// executable, named after it, starting with HEADER.
TEST_F(LaunchGame, PlayBuildGetsItsCommandLineFolderAndVtrDiagZero) {
  const Config config = play_config();
  LaunchResult result = launch_game(launcher_, config);
  ASSERT_TRUE(result.started) << result.text;
  EXPECT_EQ(result.text, "Launched play");

  nlohmann::json record = game_record(release_);
  EXPECT_EQ(record["args"].get<std::vector<std::string>>(), game_args(data_));
  EXPECT_EQ(record["cwd"], release_);
  EXPECT_EQ(record["vtr_diag"], "0");
  EXPECT_EQ(test::read_text(join(release_, "kzm4retail.toml")), cat(HEADER, PLAY_LINES));
  expect_saved(config);
}

// The dev executable sits in release/dev, so its cvar file must appear there and nowhere beside
// the play executable.
TEST_F(LaunchGame, DevBuildGetsAllSettingsAndTheInheritedEnvironment) {
  Config config = play_config();
  config.dev_exe = install_game(join(release_, "dev"));
  config.use_dev = true;
  LaunchResult result = launch_game(launcher_, config);
  ASSERT_TRUE(result.started) << result.text;
  EXPECT_EQ(result.text, "Launched dev");

  nlohmann::json record = game_record(join(release_, "dev"));
  EXPECT_EQ(record["args"].get<std::vector<std::string>>(), game_args(data_));
  EXPECT_EQ(record["cwd"], join(release_, "dev"));
  EXPECT_EQ(record["vtr_diag"], "1");
  EXPECT_EQ(test::read_text(join(release_, "dev/kzm4retail.toml")), cat(HEADER, DEV_LINES));
  EXPECT_FALSE(platform::path_exists(join(release_, "kzm4retail.toml")));
}

// The seeded file has CRLF line ends, a blank line, a section, a key without blanks and a trailing
// comment. The expected result has LF ends, no blank line, and resolution_scale rewritten in place
// as "resolution_scale = 3" without its comment. The play launch's bind_kzm4_debug of F2 does not
// replace the F7 that the dev launch wrote.
TEST_F(LaunchGame, MergesIntoTheExistingFileAndKeepsDevLinesThroughPlayLaunches) {
  Config config = play_config();
  config.dev_exe = config.lean_exe;  // one executable, launched both ways
  config.use_dev = true;
  config.game = {{"bind_kzm4_debug", "F7"}, {"resolution_scale", "4"}};
  test::write_text(join(release_, "kzm4retail.toml"),
                   "# mine\r\n\r\n[section]\r\nresolution_scale=8 # old\r\nother = 1\r\n");
  ASSERT_TRUE(launch_game(launcher_, config).started);
  game_record(release_);

  config.use_dev = false;
  config.game = {{"bind_kzm4_debug", "F2"}, {"resolution_scale", "3"}};
  ASSERT_TRUE(launch_game(launcher_, config).started);
  game_record(release_);

  // The first launch appended the dev lines after "other"; the play launch leaves them be.
  std::string expected = "# mine\n[section]\nresolution_scale = 3\nother = 1\n";
  // Rebuilds what the dev launch appended: DEV_LINES without resolution_scale, which already lived
  // in the section, and with the debug key's value replaced by F7. Each step takes one line with
  // its '\n'; every line of DEV_LINES ends in '\n', so find never returns npos here, which would
  // make the taken length zero and the loop endless.
  std::string dev_tail;
  for (std::string_view rest = DEV_LINES; !rest.empty();) {
    std::string_view line = rest.substr(0, rest.find('\n') + 1);
    rest.remove_prefix(line.size());
    if (line.starts_with("resolution_scale")) continue;
    dev_tail += line.starts_with("bind_kzm4_debug ") ? "bind_kzm4_debug = \"F7\"\n" : line;
  }
  EXPECT_EQ(test::read_text(join(release_, "kzm4retail.toml")), expected + dev_tail);
}

// The \xff\xfe bytes make the file invalid UTF-8, so nothing of it survives, not even "fullscreen
// = false", and the new content has no HEADER.
TEST_F(LaunchGame, CvarFileThatIsNotUtf8IsReplacedWithoutHeader) {
  const Config config = play_config();
  test::write_text(join(release_, "kzm4retail.toml"), "# keep?\nfullscreen = false\n\xff\xfe\n");
  ASSERT_TRUE(launch_game(launcher_, config).started);
  game_record(release_);
  EXPECT_EQ(test::read_text(join(release_, "kzm4retail.toml")), std::string(PLAY_LINES));
}

// The cases fill Config in the order lean_exe, dev_exe, data_root, use_dev, game. They show the
// executable check runs before the data check (an empty data root still reports the missing
// executable), an empty dev_exe gives the same text as an empty lean_exe, and an empty data root
// is reported as "No game data at .".
TEST_F(LaunchGame, RefusalsSaveTheConfigAndWriteNoCvarFile) {
  const std::string exe = install_game(release_);
  const std::string missing = join(release_, "missing.exe");
  test::make_dirs(root_ / "nodata");
  const std::string drive_root = test::on_windows() ? "C:\\" : "/";
  struct Case {
    const char* name;
    Config config;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"no play executable",
       {"", exe, data_, false, {}},
       "No game executable yet. Run compiler.exe first."},
      {"dev chosen without one",
       {exe, "", data_, true, {}},
       "No game executable yet. Run compiler.exe first."},
      {"play executable missing, checked before the data",
       {missing, exe, "", false, {}},
       "No game executable yet at " + missing + ". Run compiler.exe first."},
      {"dev executable missing",
       {exe, missing, data_, true, {}},
       "No game executable yet at " + missing + ". Run compiler.exe first."},
      {"no default.xex",
       {exe, "", root_ / "nodata", false, {{"fullscreen", "false"}}},
       "No game data at " + (root_ / "nodata") + ". Run compiler.exe first."},
      {"no data folder",
       {exe, "", root_ / "gone", false, {}},
       "No game data at " + (root_ / "gone") + ". Run compiler.exe first."},
      {"empty data folder text, no default.xex here",
       {exe, "", "", false, {}},
       "No game data at . Run compiler.exe first."},
      {"executable path ending in ..",
       {join(release_, ".."), "", data_, false, {}},
       "bad exe path"},
      {"drive root", {drive_root, "", data_, false, {}}, "bad exe path"},
  };
  // An empty data root is looked up in the current folder, and nodata exists but holds no
  // default.xex, so that case is refused.
  CurrentFolder cwd(root_ / "nodata");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // Removing launcher.json first means expect_saved proves that this case wrote it, not an
    // earlier one.
    fs::remove(test::fs_path(join(launcher_, "launcher.json")), ec);
    LaunchResult result = launch_game(launcher_, c.config);
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.text, c.text);
    expect_saved(c.config);
    EXPECT_THAT(toml_files_under(root_.path()), ::testing::IsEmpty());
  }
}

// A folder stands at the executable path, so starting fails with a system error text; the cvar
// file and launcher.json must both be written before that attempt.
TEST_F(LaunchGame, StartFailureOfAFolderComesAfterTheCvarFile) {
  Config config;
  config.lean_exe = join(release_, "kzm4retail.exe");
  config.data_root = data_;
  test::make_dirs(config.lean_exe);
  LaunchResult result = launch_game(launcher_, config);
  EXPECT_FALSE(result.started);
  EXPECT_TRUE(test::is_system_error_text(result.text)) << result.text;
  EXPECT_EQ(test::read_text(join(release_, "kzm4retail.toml")), cat(HEADER, PLAY_LINES));
  expect_saved(config);
}

// A folder occupying the cvar file's path makes the write fail. The folder and its contents must
// be left alone, and after a 300 ms wait no record may exist, showing the game was never started.
TEST_F(LaunchGame, CvarWriteFailureIsTheErrorAndStartsNothing) {
  const Config config = play_config();
  test::make_dirs(join(release_, "kzm4retail.toml/inside"));
  LaunchResult result = launch_game(launcher_, config);
  EXPECT_FALSE(result.started);
  EXPECT_TRUE(test::is_system_error_text(result.text)) << result.text;
  expect_saved(config);
  EXPECT_TRUE(platform::is_directory(join(release_, "kzm4retail.toml/inside")));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(platform::path_exists(join(release_, "fake_game_record.json")));
}

// The record must hold each argument unchanged, so the launch has to pass blanks, quotes,
// backslashes and a trailing separator through without splitting or altering them.
TEST_F(LaunchGame, EachArgumentArrivesWhole) {
  // Names with blanks and a trailing separator; double quotes where the host allows them.
  const std::string odd = test::on_windows() ? root_ / "my  data\\" : root_ / "my \"da\\ta\" 'x'/";
  test::write_text(platform::path_join(odd, "default.xex"), "xex");
  Config config = play_config();

  struct Case {
    const char* name;
    std::string data_root;
    std::string cwd;
  };
  const std::vector<Case> cases = {
      {"blanks, quotes and trailing separator", odd, root_.path()},
      {"empty data folder text with default.xex in the current folder", "", data_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case restores the current folder when its iteration ends; config is reused and only
    // data_root changes.
    CurrentFolder cwd(c.cwd);
    config.data_root = c.data_root;
    LaunchResult result = launch_game(launcher_, config);
    ASSERT_TRUE(result.started) << result.text;
    nlohmann::json record = game_record(release_);
    EXPECT_EQ(record["args"].get<std::vector<std::string>>(), game_args(c.data_root));
  }
}

// The executable and data paths are relative to root_; the game still runs in the absolute release
// folder, while the data root is passed on as the relative "data".
TEST_F(LaunchGame, RelativePathsResolveAgainstTheLauncherCurrentFolder) {
  install_game(release_);
  CurrentFolder cwd(root_.path());
  Config config;
  config.lean_exe = join("release", "kzm4retail.exe");
  config.data_root = "data";
  LaunchResult result = launch_game(launcher_, config);
  ASSERT_TRUE(result.started) << result.text;
  nlohmann::json record = game_record(release_);
  EXPECT_EQ(record["args"].get<std::vector<std::string>>(), game_args("data"));
  EXPECT_EQ(record["cwd"], release_);
  EXPECT_EQ(test::read_text(join(release_, "kzm4retail.toml")), cat(HEADER, PLAY_LINES));
}

// prepare_config, given the release folder, finds the executable there and the data in the sibling
// KZM4_Retail_Rev1 folder. The launcher folder is the release folder, so launcher.json must load
// back equal to config. Its text must also hold the folder name as raw UTF-8, so that name must
// not be escaped.
TEST_F(LaunchGame, NonAsciiFoldersGoFromDetectionToTheGame) {
  const std::string top = root_ / "Jeu é Привет 漢字 🎮";
  const std::string release = platform::path_join(top, "Rélease Мир 日本 🎲");
  test::install_program("fake_game", release, "kzm4retail.exe");
  test::write_text(platform::path_join(top, "KZM4_Retail_Rev1/default.xex"), "xex");

  Config config = prepare_config(release);
  EXPECT_EQ(config.lean_exe, platform::path_join(release, "kzm4retail.exe"));
  EXPECT_EQ(config.data_root, platform::path_join(top, "KZM4_Retail_Rev1"));
  ASSERT_TRUE(has_build(config));

  LaunchResult result = launch_game(release, config);
  ASSERT_TRUE(result.started) << result.text;
  nlohmann::json record = game_record(release);
  EXPECT_EQ(record["args"].get<std::vector<std::string>>(), game_args(config.data_root));
  EXPECT_EQ(record["cwd"], release);
  EXPECT_EQ(load_config(release), config);
  EXPECT_THAT(test::read_text(platform::path_join(release, "launcher.json")).value_or(""),
              ::testing::HasSubstr("Rélease Мир 日本 🎲"));
  EXPECT_EQ(test::read_text(platform::path_join(release, "kzm4retail.toml")),
            cat(HEADER, PLAY_LINES));
}

}  // namespace
}  // namespace kzm4
