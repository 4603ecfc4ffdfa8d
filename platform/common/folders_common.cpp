// What both halves of the folder calls do alike.
#include "folders_common.h"

#include <vector>

#include "platform/fs.h"

namespace platform::folders {
namespace {

// The non-empty pieces between separators, in order: "a//b/" gives a and b, and a leading
// separator adds nothing, so a root never shows as a component.
std::vector<std::string_view> components(std::string_view path, bool (*is_separator)(char)) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    size_t end = 0;
    while (end < path.size() && !is_separator(path[end])) ++end;
    if (end > 0) parts.push_back(path.substr(0, end));
    if (end == path.size()) break;
    path.remove_prefix(end + 1);
  }
  return parts;
}

}  // namespace

Failure create_folders(const std::string& folder,
                       std::optional<std::string> (*parent)(std::string_view),
                       Attempt (*make_one)(const std::string& folder)) {
  // An empty name ends the climb through the parents, and a folder already there needs no call.
  if (folder.empty() || is_directory(folder)) return std::nullopt;
  // Parents are made first, through the recursion, because each `make_one` call makes a single
  // folder; the first failure stops the whole climb.
  if (auto up = parent(folder); up && !up->empty()) {
    if (auto failed = create_folders(*up, parent, make_one)) return failed;
  }
  Attempt made = make_one(folder);
  // A name that turns up between the check and the call is fine only when it is a folder; a file
  // of that name keeps the failure.
  if (made.failed && made.exists && is_directory(folder)) return std::nullopt;
  return made.failed;
}

bool path_is_within(std::string_view path, std::string_view folder, bool (*is_separator)(char),
                    bool (*same_name)(std::string_view, std::string_view)) {
  std::vector<std::string_view> inner = components(path, is_separator);
  std::vector<std::string_view> outer = components(folder, is_separator);
  if (inner.size() < outer.size()) return false;
  // Whole components are compared, so "a/bc" is not within "a/b"; an empty `folder` has no
  // components and holds every path.
  for (size_t i = 0; i < outer.size(); ++i) {
    if (!same_name(inner[i], outer[i])) return false;
  }
  return true;
}

}  // namespace platform::folders
