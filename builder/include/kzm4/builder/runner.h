// The watched child process: its run with both streams logged to compiler.log, and the log.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace kzm4::builder {

inline constexpr std::size_t TAIL_CAPACITY = 40;
inline constexpr std::size_t EXCERPT_LINES = 12;
inline constexpr std::size_t READ_BUFFER_SIZE = 8192;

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

// The last lines of one child's output, oldest first.
class OutputTail {
 public:
  void push(std::string_view line);
  // The last error lines, or the last lines when there is none, joined with line feeds.
  std::string excerpt() const;
  const std::deque<std::string>& lines() const { return lines_; }

 private:
  std::deque<std::string> lines_;
};

bool is_error_line(std::string_view line);

// The text in double quotes, backslashes and quotes escaped, control characters spelled out,
// bytes that are not UTF-8 replaced by U+FFFD.
std::string quoted(std::string_view text);
// The program and each argument quoted, separated by one space.
std::string quoted_command(const ChildCommand& command);

std::string log_path(std::string_view program_folder);

// Runs the child with standard input on the null device and both output streams piped into a
// section of compiler.log and through `on_line`. Success when it ran, both streams ended and
// it exited with code 0; otherwise the failure text (no step name in front).
platform::Failure run_logged(std::string_view program_folder, const ChildCommand& command,
                             const LineHandler& on_line, const BatchEnd& after_batch = {});

// Appends a section with only a title; failures are dropped.
void log_section(std::string_view program_folder, std::string_view note);

// Ends the program at once, after one line on standard error: for what it cannot go on without.
[[noreturn]] void fatal(std::string_view what);

}  // namespace kzm4::builder
