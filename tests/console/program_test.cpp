// KZM4Launcher-tui run as a program from a fresh release folder, with a fake game.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "kzm4/console/setting_lines.h"
#include "kzm4/detect.h"
#include "kzm4/presets.h"
#include "platform/path.h"
#include "platform/process.h"
#include "test_support.h"

namespace {

using kzm4::test::TempDir;
using nlohmann::json;

// The help block the interactive editor prints after the listing; heading() appends it verbatim,
// so its text must match the launcher's output byte for byte.
constexpr std::string_view LOOP_HELP =
    "\nType  key=value  to change one, a preset name (Performance / Balanced / Quality),\n"
    "'list' to re-show, 'help' for what each one does, 'l' to launch, Enter to quit.\n";
// First part of the standard-error text when no build is found; each test appends the two status
// lines, "game exe" and "game data", after it.
constexpr std::string_view NO_BUILD =
    "No build here yet. Run compiler.exe (or forgeterm.exe) with your own\n"
    "Kazmora 4 (USA / Europe, Rev 1) ISO first.\n";
// Printed after every "No such preset" error, and after the "--preset needs a name." message on
// the same line.
constexpr std::string_view PRESET_LIST = "Available: Performance, Balanced, Quality\n";

// A release folder holding the launcher and, with a build, the fake game and its data; it is
// the temp folder itself, or the folder `nested` names inside it.
class Release {
 public:
  // Members are built in declaration order, so dir_ exists before root_ reads its path, and root_
  // exists before the launcher is installed into it; with no nested parts, root_ is the temp
  // folder itself.
  explicit Release(bool with_build, std::string_view hint = "kzm4-tui",
                   const std::vector<std::string>& nested = {})
      : dir_(hint),
        root_(joined(dir_.path(), nested)),
        program_(kzm4::test::install_program(
            "KZM4Launcher-tui", root_,
            "KZM4Launcher-tui" + std::string(kzm4::test::exe_suffix()))) {
    // This is an EXPECT, so a failed check is reported while the fixture is still built; it runs
    // before anything is installed.
    EXPECT_TRUE(kzm4::test::nothing_detectable_above(dir_));
    // With a build, the fake game stands in as kzm4retail.exe and game/default.xex is written;
    // later tests expect these paths as lean_exe and data_root.
    if (with_build) {
      kzm4::test::install_program("fake_game", root_, "kzm4retail.exe");
      kzm4::test::write_text(*this / "game/default.xex", "xex");
    }
  }

  const std::string& path() const { return root_; }
  // Joins a relative part onto the release root, e.g. release / "game" gives <root>/game.
  std::string operator/(std::string_view part) const { return platform::path_join(root_, part); }
  std::string settings_file() const { return *this / "launcher.json"; }

  // Input is fed to the launcher's standard input. If the program cannot be started, a non-fatal
  // failure is recorded and an empty CapturedRun is returned, so later checks fail instead of
  // reading a missing value.
  platform::CapturedRun run(std::vector<std::string> args, std::string_view input = "") const {
    auto result = platform::run_captured({program_, std::move(args), "", std::nullopt}, input);
    if (!result) {
      ADD_FAILURE() << "cannot run the launcher: " << result.error().text;
      return {};
    }
    return result.value();
  }

  // Returns nullopt when launcher.json cannot be read. Parsing with exceptions off yields a
  // discarded value on bad text, which counts as a failure, so has_value() means the launcher
  // wrote valid JSON.
  std::optional<json> saved() const {
    auto text = kzm4::test::read_text(settings_file());
    if (!text) return std::nullopt;
    json doc = json::parse(*text, nullptr, false);
    if (doc.is_discarded()) {
      ADD_FAILURE() << "launcher.json is no JSON: " << *text;
      return std::nullopt;
    }
    return doc;
  }

  // The cvar file sits beside the game; the tests expect it only after a launch.
  std::optional<std::string> cvar_file() const {
    return kzm4::test::read_text(*this / "kzm4retail.toml");
  }
  // Reads the record once without waiting, so it only proves that no start happened; tests that
  // expect a start call wait_for_game_record instead.
  bool game_started() const {
    return kzm4::test::read_text(*this / "fake_game_record.json").has_value();
  }

 private:
  // Folds each part onto the path in order, e.g. {"a", "b"} gives <tmp>/a/b; an empty list returns
  // the path unchanged.
  static std::string joined(std::string path, const std::vector<std::string>& parts) {
    for (const auto& part : parts) path = platform::path_join(path, part);
    return path;
  }

  TempDir dir_;
  std::string root_;
  std::string program_;
};

// Replaces every occurrence of mark. The search resumes just past the inserted text, so a
// replacement that itself contains mark is not expanded again; e.g. "x{json}y" becomes "x<path>y".
std::string replaced(std::string text, std::string_view mark, std::string_view with) {
  for (std::size_t at = text.find(mark); at != std::string::npos;
       at = text.find(mark, at + with.size())) {
    text.replace(at, mark.size(), with);
  }
  return text;
}

// The expected start of every interactive run: the settings path line, the listing without help
// for the config that prepare_config builds for this root, then the loop help. Callers add "> "
// for each prompt.
std::string heading(const Release& release) {
  return "KZM4 launcher. Settings live in " + release.settings_file() + "\n" +
         kzm4::console::settings_listing(kzm4::prepare_config(release.path()), false) +
         std::string(LOOP_HELP);
}

// One command-line scenario. saves says whether launcher.json exists afterwards, and launches says
// whether the fake game must leave its record.
struct ModeCase {
  std::string name;
  bool with_build;
  std::vector<std::string> args;
  int exit_code;
  std::string out;  // "{json}" stands for the settings file path
  std::string err;
  bool saves;
  bool launches;
};

// Each case gets a fresh Release, so a file saved by one case cannot change the next case's
// output.
void check_mode(const ModeCase& c) {
  SCOPED_TRACE(c.name);
  Release release(c.with_build);
  platform::CapturedRun run = release.run(c.args);
  EXPECT_EQ(run.exit_code, c.exit_code);
  EXPECT_EQ(run.out, replaced(c.out, "{json}", release.settings_file()));
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(release.saved().has_value(), c.saves);
  // A launch is confirmed by waiting for the game's record; otherwise neither the cvar file nor a
  // record may exist.
  if (c.launches) {
    EXPECT_TRUE(kzm4::test::wait_for_game_record(release.path()).has_value());
  } else {
    EXPECT_FALSE(release.cvar_file().has_value());
    EXPECT_FALSE(release.game_started());
  }
}

// Exit code 2 marks a bad preset request, 1 a missing build and 0 the rest. Whatever the order on
// the command line, the preset message comes first, then the set count, then the launch.
TEST(ProgramModes, OptionsActInTheirFixedOrder) {
  // The last line of output after a successful launch.
  const std::string launched = "Launched play\n";
  // The cases also show that --preset takes the next argument even when it starts with "--", that
  // only the first --set counts, and that settings are saved before a missing build makes the
  // launch fail with exit 1.
  const std::vector<ModeCase> cases = {
      {"preset last",
       true,
       {"--preset"},
       2,
       "",
       "--preset needs a name. Available: Performance, Balanced, Quality\n",
       false,
       false},
      {"preset then launch",
       true,
       {"--preset", "--launch"},
       2,
       "",
       "No such preset: --launch\n" + std::string(PRESET_LIST),
       false,
       false},
      {"preset name kept as typed",
       true,
       {"--set", "fullscreen=false", "--preset", " Quality"},
       2,
       "",
       "No such preset:  Quality\n" + std::string(PRESET_LIST),
       false,
       false},
      {"preset quality",
       true,
       {"--preset", "quality"},
       0,
       "Quality preset applied and saved.\n",
       "",
       true,
       false},
      {"preset and set without launch",
       true,
       {"--preset", "balanced", "--set", "fullscreen=false"},
       0,
       "Balanced preset applied and saved.\n",
       "",
       true,
       false},
      {"preset, set, launch",
       true,
       {"--preset", "balanced", "--set", "fullscreen=false", "--launch"},
       0,
       "Balanced preset applied and saved.\n1 setting(s) saved to {json}\n" + launched,
       "",
       true,
       true},
      {"set before preset",
       true,
       {"--set", "fullscreen=false", "--launch", "--preset", "BALANCED"},
       0,
       "Balanced preset applied and saved.\n1 setting(s) saved to {json}\n" + launched,
       "",
       true,
       true},
      {"set with a bad line",
       true,
       {"--set", "a=1", "fullscreen=false"},
       0,
       "1 setting(s) saved to {json}\n",
       "ignored: a=1\n",
       true,
       false},
      {"ignored lines echo the argument as typed",
       true,
       {"--set", " a=1 ", "fullscreen =\u3000yes\t", "window_width=640"},
       0,
       "1 setting(s) saved to {json}\n",
       "ignored:  a=1 \nfullscreen: expected true or false\nignored: fullscreen =\u3000yes\t\n",
       true,
       false},
      {"Int values outside the choices",
       true,
       {"--set", "monitor=7", "resolution_scale=9", "monitor=2"},
       0,
       "1 setting(s) saved to {json}\n",
       "monitor: expected one of 0, 1, 2, 3\nignored: monitor=7\n"
       "resolution_scale: expected one of 1, 2, 3, 4, 5, 6, 7, 8\nignored: resolution_scale=9\n",
       true,
       false},
      {"refused value",
       true,
       {"--set", "fullscreen=yes"},
       0,
       "0 setting(s) saved to {json}\n",
       "fullscreen: expected true or false\nignored: fullscreen=yes\n",
       true,
       false},
      {"set then launch",
       true,
       {"--set", "--launch"},
       0,
       "0 setting(s) saved to {json}\n" + launched,
       "",
       true,
       true},
      {"only the first set counts",
       true,
       {"--set", "window_width=5", "--set", "window_height=7"},
       0,
       "1 setting(s) saved to {json}\n",
       "",
       true,
       false},
      {"no build, no arguments",
       false,
       {},
       1,
       "",
       std::string(NO_BUILD) + "  game exe : not found\n  game data: not found\n",
       false,
       false},
      {"no build, launch",
       false,
       {"--launch", "fullscreen=false"},
       1,
       "",
       std::string(NO_BUILD) + "  game exe : not found\n  game data: not found\n",
       false,
       false},
      {"no build, set and launch",
       false,
       {"--set", "fullscreen=false", "--launch"},
       1,
       "1 setting(s) saved to {json}\n",
       std::string(NO_BUILD) + "  game exe : not found\n  game data: not found\n",
       true,
       false},
      {"no build, preset",
       false,
       {"--preset", "Performance"},
       0,
       "Performance preset applied and saved.\n",
       "",
       true,
       false},
      {"no build, set",
       false,
       {"--set", "fullscreen=false"},
       0,
       "1 setting(s) saved to {json}\n",
       "",
       true,
       false},
  };
  // The cases run in turn; SCOPED_TRACE in check_mode names the one that failed.
  for (const ModeCase& c : cases) check_mode(c);
}

// --list overrides every other option: the help listing is printed and nothing is saved, written
// or launched.
TEST(ProgramModes, ListShowsHelpAndIgnoresEverythingElse) {
  Release release(true);
  platform::CapturedRun run =
      release.run({"--preset", "nonsense", "--set", "fullscreen=false", "--launch", "--list"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, kzm4::console::settings_listing(kzm4::prepare_config(release.path()), true));
  // The last row's block closes the listing.
  const std::string last_block =
      "  bind_kzm4_mib_beams" + std::string(19, ' ') + " End      End\n" +
      "      On the MIB stage, turns the stage's light beams off and on - the switch\n"
      "      the E3 demo had on the second controller (RT + R3). They start on.\n\n";
  // Asserting the size first keeps substr from throwing when the output is shorter than the
  // expected tail.
  ASSERT_GE(run.out.size(), last_block.size());
  EXPECT_EQ(run.out.substr(run.out.size() - last_block.size()), last_block);
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(release.saved().has_value());
  EXPECT_FALSE(release.cvar_file().has_value());
}

TEST(ProgramModes, PresetAndSetLinesReachTheFiles) {
  Release release(true);
  platform::CapturedRun run = release.run({"--preset", "quality"});
  EXPECT_EQ(run.exit_code, 0);
  auto saved = release.saved();
  ASSERT_TRUE(saved);
  const json& game = (*saved)["game"];
  // 34 entries, the same count as the setting rows in the listing tests.
  EXPECT_EQ(game.size(), 34u);
  const std::vector<std::pair<std::string, std::string>> quality = {
      {"resolution_scale", "3"},        {"draw_resolution_scale_x", "1"},
      {"draw_resolution_scale_y", "1"}, {"native_2x_msaa", "true"},
      {"swap_post_effect", "fxaa"},     {"anisotropic_override", "5"},
      {"present_effect", "cas"},        {"scaled_point_filter_linear", "true"},
      {"ssao_strength", "0.6"},         {"shadow_quality", "2"}};
  // Preset values are stored as strings, even numbers and booleans.
  for (const auto& [key, value] : quality) EXPECT_EQ(game[key], value) << key;
  // The detected game executable is recorded as lean_exe.
  EXPECT_EQ((*saved)["lean_exe"], release / "kzm4retail.exe");

  // Set lines end at the first argument with two hyphens; one hyphen is still a line.
  run = release.run(
      {"--set", "window_width=5", "-z", "--", "window_height=7", "--set", "fullscreen=false"});
  // Only window_width counts. "-z" has one hyphen, so it is still a line and is ignored with a
  // message. "--" ends the lines, so window_height=7 and the second --set take no effect.
  EXPECT_EQ(run.out, "1 setting(s) saved to " + release.settings_file() + "\n");
  EXPECT_EQ(run.err, "ignored: -z\n");
  saved = release.saved();
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["game"]["window_width"], "5");
  // window_height keeps its default "0", and resolution_scale keeps "3" from the Quality run
  // before, so the saved file is reloaded, not reset.
  EXPECT_EQ((*saved)["game"]["window_height"], "0");
  EXPECT_EQ((*saved)["game"]["fullscreen"], "true");
  EXPECT_EQ((*saved)["game"]["resolution_scale"], "3");

  // A setting line without --set is ignored; the run goes to the interactive editor.
  run = release.run({"fullscreen=false"});
  EXPECT_EQ(run.exit_code, 0);
  // With empty input the editor prints the heading and one prompt, then quits.
  EXPECT_EQ(run.out, heading(release) + "> ");
  EXPECT_EQ((*release.saved())["game"]["fullscreen"], "true");

  run = release.run({"--preset", "balanced", "--set", "fullscreen=false", "--launch"});
  EXPECT_EQ(run.exit_code, 0);
  ASSERT_TRUE(kzm4::test::wait_for_game_record(release.path()));
  auto cvar = release.cvar_file();
  ASSERT_TRUE(cvar);
  EXPECT_NE(cvar->find("\nfullscreen = false\n"), std::string::npos) << *cvar;
  // The Balanced preset sets resolution_scale to 2, while window_width=5 from the earlier run is
  // still in the file.
  EXPECT_NE(cvar->find("\nresolution_scale = 2\n"), std::string::npos) << *cvar;
  EXPECT_NE(cvar->find("\nwindow_width = 5\n"), std::string::npos) << *cvar;
}

TEST(ProgramModes, StoredPathsShowUnchangedAndFailedChecksStartNothing) {
  Release release(false);
  // A stored executable path that does not exist; no build is installed at all.
  const std::string missing = release / "moved/kzm4retail.exe";
  const std::string stored = "{\n  \"lean_exe\": " + json(missing).dump() +
                             ",\n  \"dev_exe\": \"\",\n  \"data_root\": \"\",\n"
                             "  \"use_dev\": false,\n  \"game\": {}\n}";
  kzm4::test::write_text(release.settings_file(), stored);
  platform::CapturedRun run = release.run({"--launch"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  // The stored path is shown exactly as it was written, instead of "not found".
  EXPECT_EQ(run.err,
            std::string(NO_BUILD) + "  game exe : " + missing + "\n  game data: not found\n");
  // The failed check leaves launcher.json byte for byte as it was written.
  EXPECT_EQ(kzm4::test::read_text(release.settings_file()), stored);

  // A build, but the chosen developer executable is missing: the launch itself refuses.
  Release dev(true);
  // use_dev is true while dev_exe is empty, so the build is found but the chosen executable is
  // not.
  kzm4::test::write_text(dev.settings_file(),
                         "{\"lean_exe\": \"\", \"dev_exe\": \"\", \"data_root\": \"\", "
                         "\"use_dev\": true, \"game\": {}}");
  // The empty input takes the --launch argument path; "l\n" takes the interactive path. Both must
  // fail the same way.
  for (const std::string& input : {std::string(), std::string("l\n")}) {
    SCOPED_TRACE(input);
    run = dev.run(input.empty() ? std::vector<std::string>{"--launch"} : std::vector<std::string>{},
                  input);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "No game executable yet. Run compiler.exe first.\n");
    // The interactive pass shows the heading and a prompt before the launch is refused.
    EXPECT_EQ(run.out, input.empty() ? "" : heading(dev) + "> ");
    auto saved = dev.saved();
    ASSERT_TRUE(saved);
    // The refused launch still leaves the file holding use_dev true.
    EXPECT_EQ((*saved)["use_dev"], true);
    EXPECT_FALSE(dev.cvar_file().has_value());
    EXPECT_FALSE(dev.game_started());
  }
}

TEST(ProgramModes, ArgumentsThatAreNotUtf8AreNeverStored) {
  // POSIX arguments are raw bytes, so only there can a non-UTF-8 argument reach the launcher.
  if (kzm4::test::on_windows()) GTEST_SKIP() << "Windows arguments are UTF-16 text";
  Release release(true);
  platform::CapturedRun run = release.run({"--set",
                                           "window_width=\xff"
                                           "1",
                                           "window_height=2"});
  EXPECT_EQ(run.exit_code, 0);
  // The invalid byte is echoed as the UTF-8 replacement character; the line itself is refused.
  EXPECT_EQ(run.err,
            "ignored: window_width=\xEF\xBF\xBD"
            "1\n");
  EXPECT_EQ(run.out, "1 setting(s) saved to " + release.settings_file() + "\n");
  auto saved = release.saved();
  ASSERT_TRUE(saved);
  // The refused line leaves window_width at its default, while the next line is stored.
  EXPECT_EQ((*saved)["game"]["window_width"], "0");
  EXPECT_EQ((*saved)["game"]["window_height"], "2");

  // A lone two-byte lead byte followed by 'a' is not valid UTF-8, so no preset name can match and
  // the exit code is 2.
  run = release.run({"--preset",
                     "qu\xc3"
                     "ality"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err,
            "No such preset: qu\xEF\xBF\xBD"
            "ality\n" +
                std::string(PRESET_LIST));
}

// An empty input, a whitespace-only line and a CRLF-only line each quit the loop. The file is
// saved anyway, but a setting line after the blank one is never applied.
TEST(InteractiveProgram, EndOfInputAndBlankLinesQuitAfterSaving) {
  Release release(true);
  const std::string start = heading(release);
  for (const std::string& input :
       {std::string(""), std::string("   \nfullscreen=false\n"),
        std::string("\r\nfullscreen=false\n"), std::string("window_height=9")}) {
    SCOPED_TRACE(input);
    // Removing the file first means saved() can only see a file that this run wrote.
    std::filesystem::remove(kzm4::test::fs_path(release.settings_file()));
    platform::CapturedRun run = release.run({}, input);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    auto saved = release.saved();
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["game"]["fullscreen"], "true");
    if (input == "window_height=9") {
      // A last line without a line feed still counts.
      EXPECT_EQ(run.out, start + "> ok\n> ");
      EXPECT_EQ((*saved)["game"]["window_height"], "9");
    } else {
      EXPECT_EQ(run.out, start + "> ");
    }
  }
  EXPECT_FALSE(release.game_started());
}

// Commands are matched only in lower case, while preset names ignore case. "  list  " is trimmed
// and lists the config after Quality. A refused value gets both an error on standard error and a
// "not a setting" reply.
TEST(InteractiveProgram, CommandsRepliesAndStreams) {
  Release release(true);
  const std::string start = heading(release);
  const std::string input =
      "LIST\nHelp\nQUALITY\n  list  \nfullscreen=maybe\nfullscreen = false\r\n"
      "launcher\nbind_kzm4_debug=Home\n\n";
  // The listing the loop should print once the Quality preset has been applied.
  kzm4::Config quality = kzm4::prepare_config(release.path());
  kzm4::apply_preset(quality, "Quality");
  platform::CapturedRun run = release.run({}, input);
  EXPECT_EQ(run.exit_code, 0);

  EXPECT_EQ(run.out, start + "> not a setting: LIST   (type 'list')\n" +
                         "> not a setting: Help   (type 'list')\n" + "> Quality preset applied.\n" +
                         "> " + kzm4::console::settings_listing(quality, false) +
                         "> not a setting: fullscreen=maybe   (type 'list')\n" + "> ok\n" +
                         "> not a setting: launcher   (type 'list')\n" + "> ok\n" + "> ");
  // Only the refusal of the value goes to standard error; every "not a setting" reply goes to
  // standard output.
  EXPECT_EQ(run.err, "fullscreen: expected true or false\n");
  auto saved = release.saved();
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["game"]["resolution_scale"], "3");
  EXPECT_EQ((*saved)["game"]["fullscreen"], "false");
  EXPECT_EQ((*saved)["game"]["bind_kzm4_debug"], "Home");
  EXPECT_FALSE(release.game_started());
}

TEST(InteractiveProgram, HostileInputNeverLosesTheSettingsFile) {
  Release release(true);
  // Lines hundreds of kilobytes long, and a value holding NUL, escape and DEL bytes, test that the
  // loop and the file cope with any bytes.
  const std::string long_value(200000, '7');
  const std::string long_junk(300000, 'q');
  const std::string control = std::string("window_height=\x01\x1b[31m\x7f") + '\0' + "x";
  // After window_width=1024 comes a line that is not valid UTF-8, followed by fullscreen=false,
  // which must never be applied.
  const std::string input = "window_width=" + long_value + "\n" + long_junk + "\n" + control +
                            "\n\x07\x08\n" + "window_width=1024\n\xc3\x28\nfullscreen=false\n";
  platform::CapturedRun run = release.run({}, input);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  // The expected replies end with the prompt printed before the invalid line, which gets no reply
  // of its own.
  const std::string tail = "> ok\n> not a setting: " + long_junk + "   (type 'list')\n> ok\n" +
                           "> not a setting: \x07\x08   (type 'list')\n> ok\n> ";
  ASSERT_GE(run.out.size(), tail.size());
  EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);

  // The loop stopped at the invalid line and saved what came before it.
  kzm4::Config loaded = kzm4::load_config(release.path());
  // The later window_width=1024 replaced the 200000-digit value.
  EXPECT_EQ(loaded.game.at("window_width"), "1024");
  // substr(14) skips the 14 characters of "window_height=", so the stored value keeps the control
  // bytes and the NUL.
  EXPECT_EQ(loaded.game.at("window_height"), control.substr(14));
  // The line after the invalid one was never read.
  EXPECT_EQ(loaded.game.at("fullscreen"), "true");
  EXPECT_FALSE(release.game_started());

  // The stored control characters list and reload without harm.
  run = release.run({"--list"});
  EXPECT_EQ(run.exit_code, 0);
  // The listing prints the stored control bytes unchanged.
  EXPECT_NE(run.out.find(control.substr(14)), std::string::npos);
}

TEST(InteractiveProgram, LaunchStartsTheGameWithTheEditedSettings) {
  // Both the short and the long form of the launch command are checked, each in a fresh release
  // folder.
  for (const std::string word : {"l", "launch"}) {
    SCOPED_TRACE(word);
    Release release(true);
    const std::string start = heading(release);
    // The line after the launch command must not be applied, because the loop ends at the launch.
    platform::CapturedRun run =
        release.run({}, "fullscreen=false\nperformance\n" + word + "\nfullscreen=true\n");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    // After "Launched play" no further prompt is printed.
    EXPECT_EQ(run.out, start + "> ok\n> Performance preset applied.\n> Launched play\n");
    auto record = kzm4::test::wait_for_game_record(release.path());
    ASSERT_TRUE(record);
    ASSERT_GE((*record)["args"].size(), 2u);
    // The launcher passes the data folder to the game as its first two arguments.
    EXPECT_EQ((*record)["args"][0], "--game_data_root");
    EXPECT_EQ((*record)["args"][1], release / "game");
    auto cvar = release.cvar_file();
    ASSERT_TRUE(cvar);
    EXPECT_NE(cvar->find("\nfullscreen = false\n"), std::string::npos) << *cvar;
    // Performance sets resolution_scale to 1; fullscreen=false, typed before the preset, survives
    // it.
    EXPECT_NE(cvar->find("\nresolution_scale = 1\n"), std::string::npos) << *cvar;
    EXPECT_EQ((*release.saved())["game"]["fullscreen"], "false");
  }
}

// Detection, launcher.json, the cvar file and the game's start, from the launcher's release
// folder.
void expect_end_to_end(const Release& release) {
  // A run with empty input only checks that the output starts with the heading line (rfind at
  // position 0).
  platform::CapturedRun run = release.run({}, "");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out.rfind("KZM4 launcher. Settings live in " + release.settings_file() + "\n", 0),
            0u)
      << run.out;

  // Two settings and a launch in one run; both values must reach the cvar file.
  run = release.run({"--set", "fullscreen=false", "present_effect=fsr2", "--launch"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "2 setting(s) saved to " + release.settings_file() + "\nLaunched play\n");
  auto record = kzm4::test::wait_for_game_record(release.path());
  ASSERT_TRUE(record);
  // The game is started with the release folder as its working directory.
  EXPECT_EQ((*record)["cwd"], release.path());
  ASSERT_GE((*record)["args"].size(), 2u);
  EXPECT_EQ((*record)["args"][0], "--game_data_root");
  EXPECT_EQ((*record)["args"][1], release / "game");
  auto cvar = release.cvar_file();
  ASSERT_TRUE(cvar);
  // String values are quoted in the cvar file, while booleans and numbers are not, e.g. fullscreen
  // = false.
  EXPECT_NE(cvar->find("\npresent_effect = \"fsr2\"\n"), std::string::npos) << *cvar;
  auto saved = release.saved();
  ASSERT_TRUE(saved);
  // Detection stores both the executable and the data folder in launcher.json.
  EXPECT_EQ((*saved)["lean_exe"], release / "kzm4retail.exe");
  EXPECT_EQ((*saved)["data_root"], release / "game");
}

// Accented, CJK and emoji characters in the folder name must survive detection, saving and the
// launch.
TEST(ReleaseFolder, NonAsciiPathEndToEnd) { expect_end_to_end(Release(true, "kzm4-tui-é-漢字-😀")); }

// Deeper than the 260 characters of MAX_PATH, as in a synced Documents folder.
TEST(ReleaseFolder, DeepPathEndToEnd) {
  if (kzm4::test::on_windows()) {
    // On Windows this test is skipped, so the deep path runs only on other platforms.
    GTEST_SKIP() << "wine 8 starts no program whose path passes MAX_PATH (CreateProcessW fails "
                    "or the child dies), whatever its manifest says";
  }
  // Four parts of 62 characters plus "5-é" put the root past 260 bytes; the assertion below
  // confirms it.
  const std::string folder(60, 'd');
  Release release(true, "kzm4-tui-deep",
                  {"1-" + folder, "2-" + folder, "3-" + folder, "4-" + folder, "5-é"});
  ASSERT_GT(release.path().size(), 260u) << release.path();
  expect_end_to_end(release);
}

}  // namespace
