// Starting child processes: the program path and each argument reach the child one by one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.h"

namespace platform {

struct SpawnRequest {
  std::string program;            // started directly, never through a shell
  std::vector<std::string> args;  // after the program path
  std::string working_folder;     // empty: the parent's current folder
  // Set in the child's environment on top of the parent's; none passes the parent's unchanged.
  std::optional<std::pair<std::string, std::string>> set_env;
};

// Starts the child with the inherited standard handles and does not wait for it; the child's
// handles are closed at once.
Status spawn_detached(const SpawnRequest& request);

struct CapturedRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs the child to its end with `input` on its standard input and both output streams captured.
Result<CapturedRun> run_captured(const SpawnRequest& request, std::string_view input);

// The Windows command line for `argv` (program path first), quoted by the C runtime's rules:
// an argument that is empty or holds a space, tab, newline or double quote is quoted; inside
// quotes, n backslashes before a quote become 2n+1 plus the quote, n at the end become 2n.
std::string quote_windows_command_line(const std::vector<std::string>& argv);

}  // namespace platform
