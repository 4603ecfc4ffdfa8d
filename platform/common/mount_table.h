// The mount points listed in a Linux mountinfo text, pure so that every host tests it.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace platform {

// The mount point of every line of /proc/self/mountinfo (its fifth field), with the kernel's
// octal escapes ("\040" for a space) undone.
std::set<std::string> mount_points(std::string_view mountinfo);

}  // namespace platform
