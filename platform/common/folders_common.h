// What both halves of the folder calls do alike, written once over the one system call or rule
// each of them needs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace platform::folders {

// What the system's call that makes one folder did.
struct Attempt {
  Failure failed;
  bool exists = false;  // it failed because something of that name is there
};

// Creates the folder and any missing parents; an existing folder is fine. A failure is that of
// the call that failed.
Failure create_folders(const std::string& folder,
                       std::optional<std::string> (*parent)(std::string_view),
                       Attempt (*make_one)(const std::string& folder));

// Whether `path` is `folder` or lies below it, compared as text component by component.
bool path_is_within(std::string_view path, std::string_view folder, bool (*is_separator)(char),
                    bool (*same_name)(std::string_view, std::string_view));

}  // namespace platform::folders
