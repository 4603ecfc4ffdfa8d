// The process's current folder on POSIX, for the calls that anchor a relative path to it.
#pragma once

#include <optional>
#include <string>

namespace platform::posix {

// getcwd's answer, however long the path; none when the system cannot give it.
std::optional<std::string> current_folder();

}  // namespace platform::posix
