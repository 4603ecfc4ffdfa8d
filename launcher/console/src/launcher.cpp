// The console launcher's program: command-line modes in their fixed order, and the editor.
#include "kzm4/console/launcher.h"

#include <algorithm>
#include <optional>

#include "kzm4/config.h"
#include "kzm4/console/setting_lines.h"
#include "kzm4/detect.h"
#include "kzm4/launch.h"
#include "kzm4/text.h"
#include "platform/path.h"

namespace kzm4::console {

namespace {

constexpr int EXIT_DONE = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_BAD_PRESET = 2;

constexpr std::string_view LOOP_HELP =
    "\nType  key=value  to change one, a preset name (Performance / Balanced / Quality),\n"
    "'list' to re-show, 'help' for what each one does, 'l' to launch, Enter to quit.\n";

// The typed name is compared to each preset name ignoring ASCII case, and the first match in
// PRESETS wins.
const Preset* find_preset(std::string_view typed) {
  for (const Preset& p : PRESETS) {
    if (equals_ignoring_ascii_case(typed, p.name)) return &p;
  }
  return nullptr;
}

class LauncherRun {
 public:
  // The Config is prepared here, before any option is read, so every mode sees detected paths and
  // default settings. The path text is made valid UTF-8 only for display.
  LauncherRun(const std::vector<std::string>& args, std::string_view folder,
              platform::ConsoleStreams& io)
      : args_(args),
        folder_(folder),
        io_(io),
        settings_path_(to_valid_utf8(platform::path_join(folder, "launcher.json"))),
        config_(prepare_config(folder)) {}

  // Options are checked in a fixed order: --list beats everything, then --preset, then --set. Each
  // of these ends the run unless --launch is also present. For example, "--preset Quality --set
  // a=1 --launch" applies both, then checks for a build and launches. A bad preset name ends the
  // run even with --launch.
  int run() {
    if (has("--list")) {
      print_settings(config_, true, io_);
      return EXIT_DONE;
    }
    const bool launch = has("--launch");
    if (auto preset = position("--preset")) {
      if (auto code = preset_option(*preset)) return *code;
      if (!launch) return EXIT_DONE;
    }
    if (auto set = position("--set")) {
      set_option(*set);
      if (!launch) return EXIT_DONE;
    }
    // The build check comes after --preset and --set, so those two work in a folder without a
    // build.
    if (!has_build(config_)) {
      io_.write_err(
          "No build here yet. Run compiler.exe (or forgeterm.exe) with your own\n"
          "Kazmora 4 (USA / Europe, Rev 1) ISO first.\n"
          "  game exe : " +
          shown_path(config_.lean_exe) + "\n  game data: " + shown_path(config_.data_root) + "\n");
      return EXIT_FAILED;
    }
    return launch ? launch_now() : interactive();
  }

 private:
  bool has(std::string_view option) const { return position(option).has_value(); }

  // Arguments are matched exactly and only the first occurrence counts, so "--list=x" is not
  // --list.
  std::optional<std::size_t> position(std::string_view option) const {
    auto it = std::find(args_.begin(), args_.end(), option);
    if (it == args_.end()) return std::nullopt;
    return static_cast<std::size_t>(it - args_.begin());
  }

  static std::string shown_path(const std::string& path) {
    // An empty path means detection found nothing, and it is shown as "not found".
    return path.empty() ? "not found" : to_valid_utf8(path);
  }

  // The exit code when the run ends here.
  std::optional<int> preset_option(std::size_t at) {
    std::string names = join_list(preset_names(PRESETS));
    // When the option is the last argument, no name follows it.
    if (at + 1 == args_.size()) {
      io_.write_err("--preset needs a name. Available: " + names + "\n");
      return EXIT_BAD_PRESET;
    }
    const std::string& typed = args_[at + 1];
    const Preset* preset = find_preset(typed);
    if (preset == nullptr) {
      io_.write_err("No such preset: " + to_valid_utf8(typed) + "\nAvailable: " + names + "\n");
      return EXIT_BAD_PRESET;
    }
    // The table's spelling of the name is applied and echoed, not the typed case. The save happens
    // before the message, so the message follows a finished save attempt.
    apply_preset(config_, preset->name);
    save_config(folder_, config_);
    io_.write_out(std::string(preset->name) + " preset applied and saved.\n");
    return std::nullopt;
  }

  void set_option(std::size_t at) {
    int count = 0;
    // Collects the following arguments up to the next one that starts with "--". For example,
    // "--set a=1 b=2 --launch" handles two lines.
    for (std::size_t i = at + 1; i < args_.size() && !args_[i].starts_with("--"); ++i) {
      const std::string& line = args_[i];
      // A line that is not UTF-8 would make launcher.json unreadable, so it is never stored.
      if (is_valid_utf8(line) && apply_setting_line(config_, line, io_)) {
        ++count;
      } else {
        io_.write_err("ignored: " + to_valid_utf8(line) + "\n");
      }
    }
    // The file is saved even when no line was stored.
    save_config(folder_, config_);
    io_.write_out(std::to_string(count) + " setting(s) saved to " + settings_path_ + "\n");
  }

  int launch_now() {
    LaunchResult result = launch_game(folder_, config_);
    if (result.started) {
      io_.write_out(result.text + "\n");
      return EXIT_DONE;
    }
    io_.write_err(result.text + "\n");
    return EXIT_FAILED;
  }

  // The loop ends on end of input, on a line that is not valid UTF-8, or on an empty line after
  // trimming; all three fall through to the final save. Each change is saved as soon as it is
  // made, so "l" can launch at once without that final save.
  int interactive() {
    io_.write_out("KZM4 launcher. Settings live in " + settings_path_ + "\n" +
                  settings_listing(config_, false) + std::string(LOOP_HELP));
    for (;;) {
      io_.write_out("> ");
      std::optional<std::string> line = io_.read_line();
      if (!line || !is_valid_utf8(*line)) break;
      std::string_view command = trim(*line);
      if (command.empty()) break;
      if (command == "l" || command == "launch") return launch_now();
      if (command == "list") {
        print_settings(config_, false, io_);
      } else if (command == "help") {
        print_settings(config_, true, io_);
      } else if (const Preset* preset = find_preset(command)) {
        apply_preset(config_, preset->name);
        save_config(folder_, config_);
        io_.write_out(std::string(preset->name) + " preset applied.\n");
      } else if (apply_setting_line(config_, command, io_)) {
        save_config(folder_, config_);
        io_.write_out("ok\n");
      } else {
        // A refused value of a real setting gets two messages: the reason on standard error from
        // apply_setting_line, and this hint on standard output.
        io_.write_out("not a setting: " + std::string(command) + "   (type 'list')\n");
      }
    }
    save_config(folder_, config_);
    return EXIT_DONE;
  }

  // A reference: the argument vector must outlive the run. run_launcher builds and runs the object
  // within one expression, so it does.
  const std::vector<std::string>& args_;
  std::string folder_;
  platform::ConsoleStreams& io_;
  std::string settings_path_;
  Config config_;
};

}  // namespace

// Names are given in table order as views into the presets' own texts.
std::vector<std::string_view> preset_names(std::span<const Preset> presets) {
  std::vector<std::string_view> names;
  names.reserve(presets.size());
  for (const Preset& p : presets) names.push_back(p.name);
  return names;
}

int run_launcher(const std::vector<std::string>& args, std::string_view program_folder,
                 platform::ConsoleStreams& io) {
  return LauncherRun(args, program_folder, io).run();
}

}  // namespace kzm4::console
