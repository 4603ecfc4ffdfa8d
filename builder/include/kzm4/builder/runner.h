// The watched child process: its run with both streams logged to compiler.log, and the log.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace kzm4::builder {

struct ChildCommand {
  std::string program;
  std::vector<std::string> args;
  std::string working_dir;
};

// Called with each output line, without its line terminator, on the thread of `run_logged`.
using LineHandler = std::function<void(const std::string&)>;
// Called after the lines of each write to the log (those that came in together, up to 64 KiB)
// have all been handled, so that what handling them wrote can go out in one piece.
using BatchEnd = std::function<void()>;

std::string log_path(std::string_view program_folder);

// Runs the child with standard input on the null device and both output streams piped into a
// section of compiler.log and through `on_line`. Success when it ran, both streams ended and
// it exited with code 0; otherwise the failure text (no step name in front).
platform::Failure run_logged(std::string_view program_folder, const ChildCommand& command,
                             const LineHandler& on_line, const BatchEnd& after_batch = {});

// Appends a section with only a title; failures are dropped.
void log_section(std::string_view program_folder, std::string_view note);

}  // namespace kzm4::builder
