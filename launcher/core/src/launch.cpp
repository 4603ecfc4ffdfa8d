// Starting the game: launcher.json, the checks, the cvar file and the process.
#include "kzm4/launch.h"

#include <string>
#include <string_view>
#include <utility>

#include "kzm4/cvar.h"
#include "kzm4/text.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "platform/process.h"

namespace kzm4 {

namespace {

constexpr std::string_view CVAR_HEADER = "# Auto-generated cvar configuration\n";
constexpr std::string_view LOG_NAME = "KZM4Launcher/kzm4.log";

LaunchResult failure(std::string text) { return LaunchResult{false, std::move(text)}; }

std::string no_executable(std::string_view where) {
  return "No game executable yet" + std::string(where) + ". Run compiler.exe first.";
}

// The lines of the previous cvar file, or the header for a new one; a file that cannot be read
// as text is replaced whole.
std::string previous_cvar_text(const std::string& path) {
  if (!platform::path_exists(path)) return std::string(CVAR_HEADER);
  auto bytes = platform::read_file(path);
  if (!bytes || !is_valid_utf8(bytes.value())) return {};
  return std::move(bytes.value());
}

}  // namespace

LaunchResult launch_game(std::string_view folder, const Config& config) {
  // Saved first, so what the user chose survives whatever fails below.
  save_config(folder, config);

  const bool dev = config.use_dev;
  const std::string& exe = dev ? config.dev_exe : config.lean_exe;
  if (exe.empty()) return failure(no_executable(""));
  if (!platform::path_exists(exe)) return failure(no_executable(" at " + exe));
  if (!platform::path_exists(platform::path_join(config.data_root, "default.xex"))) {
    return failure("No game data at " + config.data_root + ". Run compiler.exe first.");
  }

  auto exe_folder = platform::path_parent(exe);
  auto stem = platform::path_stem(exe);
  if (!exe_folder || !platform::path_file_name(exe) || !stem) return failure("bad exe path");

  // The game reads its cvars from <stem>.toml beside itself.
  std::string cvar_path = platform::path_join(*exe_folder, *stem + ".toml");
  std::string text = merge_cvar_text(previous_cvar_text(cvar_path), cvar_values(config));
  if (auto error = platform::write_file(cvar_path, text)) return failure(std::move(error->text));

  // Without a temporary folder the game gets the name relative to its working folder.
  std::string log_path = platform::path_join(platform::temp_folder().value_or(""), LOG_NAME);

  platform::SpawnRequest request;
  request.program = exe;
  request.args = {"--game_data_root", config.data_root, "--gpu_plugin", "xenos",
                  "--log_file",       log_path,         "--log_level",  "info"};
  request.working_folder = *exe_folder;
  // The play build must not start its diagnostics, whatever the launcher inherited.
  if (!dev) request.set_env = std::make_pair(std::string("VTR_DIAG"), std::string("0"));
  if (auto error = platform::spawn_detached(request)) return failure(std::move(error->text));

  return LaunchResult{true, dev ? "Launched dev" : "Launched play"};
}

}  // namespace kzm4
