// Console text I/O on POSIX: the UTF-8 bytes go to and come from the descriptors as they are.
#include "platform/console.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

#include "../common/line_buffer.h"

namespace platform {
namespace {

void write_fd(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
}

// Standard input is read by one reader at a time, whatever thread asks.
struct StdinBuffer {
  std::mutex mutex;
  LineBuffer<std::string> lines;
};

StdinBuffer& stdin_buffer() {
  static StdinBuffer buffer;
  return buffer;
}

}  // namespace

void write_stdout(std::string_view text) { write_fd(1, text); }
void write_stderr(std::string_view text) { write_fd(2, text); }

std::optional<std::string> read_stdin_line() {
  StdinBuffer& in = stdin_buffer();
  std::lock_guard lock(in.mutex);
  return in.lines.next_line([](std::string& pending) {
    char chunk[4096];
    for (;;) {
      ssize_t n = ::read(0, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return ReadMore::Failed;
      if (n == 0) return ReadMore::End;
      pending.append(chunk, static_cast<size_t>(n));
      return ReadMore::Appended;
    }
  });
}

}  // namespace platform
