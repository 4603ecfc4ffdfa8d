// Console text I/O in UTF-8, and the standard streams behind one interface.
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

// A console program's streams, so its whole flow also runs without a process.
class ConsoleStreams {
 public:
  virtual ~ConsoleStreams() = default;
  // Each call is one write; a reply goes out whole so both streams interleave in order.
  virtual void write_out(std::string_view text) = 0;
  virtual void write_err(std::string_view text) = 0;
  // A question without a line break is flushed before its answer is read.
  virtual void flush_out() = 0;
  // One line without its line feed; none at end of input or when the read fails.
  virtual std::optional<std::string> read_line() = 0;
};

// The process's own standard streams; unbuffered, so a flush has nothing left to do.
class ProcessStreams final : public ConsoleStreams {
 public:
  void write_out(std::string_view text) override { write_stdout(text); }
  void write_err(std::string_view text) override { write_stderr(text); }
  void flush_out() override {}
  std::optional<std::string> read_line() override { return read_stdin_line(); }
};

}  // namespace platform
