// forgeterm's flow from its arguments to its exit code, apart from the process's own entry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace kzm4::builder {

// The whole program, given its whole argument list, the program's own name first: an option
// counts wherever it stands. Returns the exit code.
int run_forgeterm(const std::vector<std::string>& args, std::string_view program_folder,
                  platform::ConsoleStreams& streams);

}  // namespace kzm4::builder
