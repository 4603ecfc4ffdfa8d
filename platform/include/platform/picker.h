// The native file and folder picker.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct PickRequest {
  bool folder = false;                       // an existing folder, else an existing file
  std::string filter_name = {};              // the file picker's one filter
  std::vector<std::string> extensions = {};  // of that filter, without the dot
  std::string start_folder = {};             // shown first; empty: the picker's own default
};

// Blocks until the user closes the picker. The chosen path, or none on a cancel or when no
// picker can be shown. The path is the system's bytes (UTF-16 converted to UTF-8 on Windows).
std::optional<std::string> pick_path(const PickRequest& request);

}  // namespace platform
