// Environment variables, the program folder and the user's temporary folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The value as the system holds it: bytes on POSIX; on Windows UTF-8, an unpaired surrogate
// becoming U+FFFD.
std::optional<std::string> get_env(std::string_view name);
// The value when it is Unicode text; none when the variable is absent or its value is not text
// (bytes that are not UTF-8 on POSIX, an unpaired surrogate on Windows).
std::optional<std::string> get_env_text(std::string_view name);
// Sets the variable for this process and the children it starts afterwards.
bool set_env(std::string_view name, std::string_view value);

// The path of the running executable, or the empty text when it cannot be had.
std::string program_file();
// The folder of the running executable, or the empty text when it cannot be had.
std::string program_folder();

// The user's temporary folder, ending with a separator; none when the system cannot give it.
std::optional<std::string> temp_folder();

}  // namespace platform
