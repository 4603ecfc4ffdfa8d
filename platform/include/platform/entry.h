// The program function that each program defines, and that the OS's entry point calls.
#pragma once

#include <string>
#include <vector>

// A program's work, given the arguments after the program's name as UTF-8 texts; returns the
// exit code. Each program defines it once and links the library kzm4_entry, whose entry point
// (main on POSIX; wmain on Windows, where the C runtime splits the wide command line) calls it.
int program_main(std::vector<std::string> args);
