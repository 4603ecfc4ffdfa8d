// Console text I/O in UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Writes UTF-8 text unbuffered; a Windows console gets it as UTF-16, a pipe or file the bytes.
// Write failures are ignored.
void write_stdout(std::string_view text);
void write_stderr(std::string_view text);

// One line from standard input with its line feed removed (a final line without one counts);
// none at end of input or when the read fails. A Windows console is read with ReadConsoleW and
// the line converted to UTF-8; otherwise the bytes are returned as they are.
std::optional<std::string> read_stdin_line();

}  // namespace platform
