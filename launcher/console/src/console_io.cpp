// The real and the in-memory console streams.
#include "kzm4/console/console_io.h"

#include <utility>

#include "platform/console.h"

namespace kzm4::console {

void ProcessConsoleIo::write_out(std::string_view text) { platform::write_stdout(text); }

void ProcessConsoleIo::write_err(std::string_view text) { platform::write_stderr(text); }

std::optional<std::string> ProcessConsoleIo::read_line() { return platform::read_stdin_line(); }

// The lines are moved into a deque, so read_line can take them from the front in their given
// order.
BufferConsoleIo::BufferConsoleIo(std::vector<std::string> input)
    : input_(std::make_move_iterator(input.begin()), std::make_move_iterator(input.end())) {}

// Each call is recorded as one entry tagged with its stream. This lets writes() show both the
// interleaving and how many messages were written.
void BufferConsoleIo::write_out(std::string_view text) {
  writes_.push_back({Stream::Out, std::string(text)});
}

void BufferConsoleIo::write_err(std::string_view text) {
  writes_.push_back({Stream::Err, std::string(text)});
}

std::optional<std::string> BufferConsoleIo::read_line() {
  // Once every line has been handed out, this reports end of input, as the process streams do.
  if (input_.empty()) return std::nullopt;
  std::string line = std::move(input_.front());
  input_.pop_front();
  return line;
}

namespace {
// Concatenates one stream's texts in write order, leaving out the other stream.
std::string joined(const std::vector<Write>& writes, Stream stream) {
  std::string text;
  for (const Write& w : writes) {
    if (w.stream == stream) text += w.text;
  }
  return text;
}
}  // namespace

std::string BufferConsoleIo::out() const { return joined(writes_, Stream::Out); }

std::string BufferConsoleIo::err() const { return joined(writes_, Stream::Err); }

}  // namespace kzm4::console
