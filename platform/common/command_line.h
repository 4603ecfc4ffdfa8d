// Quoting a Windows command line, pure so that every host tests it; only the Win32 half starts
// a child through one.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The Windows command line for `argv` (program path first), quoted by the C runtime's rules:
// an argument that is empty or holds a space, tab, newline or double quote is quoted; inside
// quotes, n backslashes before a quote become 2n+1 plus the quote, n at the end become 2n.
std::string quote_windows_command_line(const std::vector<std::string>& argv);

}  // namespace platform
