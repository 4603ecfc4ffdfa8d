// The program function that each program defines, and that the OS's entry point calls.
#pragma once

#include <string>
#include <vector>

// A program's work, given its whole argument list as UTF-8 texts, the program's own name first
// (the list may be empty); returns the exit code. Each program defines it once and links the
// library kzm4_entry, whose entry point (main on POSIX; wmain on Windows, where the C runtime
// splits the wide command line) calls it.
int program_main(std::vector<std::string> args);

namespace platform {

// The arguments after the program's own name.
inline std::vector<std::string> arguments_after_name(std::vector<std::string> args) {
  if (!args.empty()) args.erase(args.begin());
  return args;
}

}  // namespace platform
