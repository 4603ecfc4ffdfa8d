// Finding the game build and data folder, and the launchers' start-up sequence.
#include "kzm4/detect.h"

#include <string>
#include <string_view>

#include "kzm4/settings.h"
#include "kzm4/text.h"
#include "platform/fs.h"
#include "platform/path.h"

namespace kzm4 {

namespace {

constexpr std::string_view EXE_NAME = "kzm4retail.exe";
constexpr std::string_view DEV_EXE = "dev/kzm4retail.exe";
constexpr std::string_view DATA_FOLDER = "game";
constexpr std::string_view BUILD_FOLDER = "out/build";
constexpr std::string_view LEAN_BUILD_EXE = "win-amd64-relwithdebinfo-lean/kzm4retail.exe";
constexpr std::string_view DEV_BUILD_EXE = "win-amd64-relwithdebinfo/kzm4retail.exe";
constexpr std::string_view DEV_DATA_FOLDER = "KZM4_Retail_Rev1";

// Detected paths are stored in launcher.json, which must stay UTF-8 to load again; a folder
// name that is not text is possible on POSIX.
void fill_if_exists(std::string& slot, const std::string& candidate) {
  if (slot.empty() && platform::path_exists(candidate)) slot = to_valid_utf8(candidate);
}

void fill_if_folder(std::string& slot, const std::string& candidate) {
  if (slot.empty() && platform::is_directory(candidate)) slot = to_valid_utf8(candidate);
}

bool usable(const std::string& path) { return !path.empty() && platform::path_exists(path); }

}  // namespace

DetectedPaths detect_paths(std::string_view folder) {
  DetectedPaths found;
  // The release folder is the launcher folder itself, so what lies next to it comes first.
  fill_if_exists(found.lean_exe, platform::path_join(folder, EXE_NAME));
  fill_if_exists(found.dev_exe, platform::path_join(folder, DEV_EXE));
  fill_if_folder(found.data_root, platform::path_join(folder, DATA_FOLDER));

  // Developer layouts, nearest folder first.
  std::string dir(folder);
  for (;;) {
    std::string build = platform::path_join(dir, BUILD_FOLDER);
    fill_if_exists(found.lean_exe, platform::path_join(build, LEAN_BUILD_EXE));
    fill_if_exists(found.dev_exe, platform::path_join(build, DEV_BUILD_EXE));
    fill_if_folder(found.data_root, platform::path_join(dir, DEV_DATA_FOLDER));
    auto parent = platform::path_parent(dir);
    if (!parent || *parent == dir) break;
    dir = std::move(*parent);
  }
  return found;
}

bool has_build(const Config& config) {
  return usable(config.lean_exe) && !config.data_root.empty() &&
         platform::path_exists(platform::path_join(config.data_root, "default.xex"));
}

bool apply_detected_paths(Config& config, DetectedPaths detected) {
  bool changed = false;
  auto repair = [&](std::string& stored, std::string& found) {
    if (usable(stored) || stored == found) return;
    stored = std::move(found);
    changed = true;
  };
  repair(config.lean_exe, detected.lean_exe);
  repair(config.dev_exe, detected.dev_exe);
  repair(config.data_root, detected.data_root);
  if (config.dev_exe.empty()) config.use_dev = false;
  return changed;
}

Config prepare_config(std::string_view folder) {
  return prepare_loaded_config(folder, load_config(folder));
}

Config prepare_loaded_config(std::string_view folder, Config config) {
  DetectedPaths detected = detect_paths(folder);
  // Stored paths stay even when stale; only empty ones are filled.
  if (config.lean_exe.empty()) config.lean_exe = std::move(detected.lean_exe);
  if (config.dev_exe.empty()) config.dev_exe = std::move(detected.dev_exe);
  if (config.data_root.empty()) config.data_root = std::move(detected.data_root);
  for (const Setting& row : all_settings()) {
    config.game.try_emplace(std::string(row.key), row.default_value);
  }
  return config;
}

}  // namespace kzm4
