// The runner's own parts that its tests check: the tail and its excerpt, the quoted command.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "kzm4/builder/runner.h"

namespace kzm4::builder {

inline constexpr std::size_t TAIL_CAPACITY = 40;
inline constexpr std::size_t EXCERPT_LINES = 12;
inline constexpr std::size_t READ_BUFFER_SIZE = 8192;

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

}  // namespace kzm4::builder
