// The native picker on POSIX: zenity, found through PATH and run without a shell.
#include "platform/picker.h"

#include <unistd.h>

#include "platform/env.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "platform/process.h"

namespace platform {

namespace {

std::optional<std::string> find_in_path(std::string_view name) {
  std::string path = get_env("PATH").value_or("");
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string_view dir(path.data() + start, end - start);
    // An empty entry is the current folder, as the shell takes it.
    std::string candidate = path_join(dir.empty() ? "." : dir, name);
    if (::access(candidate.c_str(), X_OK) == 0 && !is_directory(candidate)) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> pick_path(const PickRequest& request) {
  auto zenity = find_in_path("zenity");
  if (!zenity) return std::nullopt;
  SpawnRequest run;
  run.program = *zenity;
  run.args.push_back("--file-selection");
  if (request.folder) {
    run.args.push_back("--directory");
  } else {
    std::string filter = "--file-filter=" + request.filter_name + " |";
    for (const std::string& ext : request.extensions) filter += " *." + ext;
    run.args.push_back(filter);
  }
  if (!request.start_folder.empty()) {
    // Without the trailing '/' zenity opens the folder's parent with the folder selected.
    std::string start = request.start_folder;
    if (start.back() != '/') start += '/';
    run.args.push_back("--filename=" + start);
  }
  auto result = run_captured(run, "");
  if (!result || result.value().exit_code != 0) return std::nullopt;
  std::string out = std::move(result.value().out);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace platform
