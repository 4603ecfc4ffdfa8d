// The end of the program for what it cannot go on without, such as a thread it must start.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace kzm4::builder {

// One line on standard error, then the program ends at once.
[[noreturn]] inline void fatal(std::string_view what) {
  platform::write_stderr("fatal: " + std::string(what) + "\n");
  std::abort();
}

}  // namespace kzm4::builder
