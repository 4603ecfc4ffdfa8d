// Finding the game build and data folder, and the launchers' start-up sequence.
#pragma once

#include <string>
#include <string_view>

#include "kzm4/config.h"

namespace kzm4 {

struct DetectedPaths {
  std::string lean_exe;  // empty: not found
  std::string dev_exe;
  std::string data_root;
  bool operator==(const DetectedPaths&) const = default;
};

DetectedPaths detect_paths(std::string_view folder);
bool has_build(const Config& config);
// True when a path text changed.
bool apply_detected_paths(Config& config, DetectedPaths detected);
Config prepare_config(std::string_view folder);
// The same start-up on a Config already loaded from `folder`: detection fills the empty paths,
// the defaults the missing settings.
Config prepare_loaded_config(std::string_view folder, Config loaded);

}  // namespace kzm4
