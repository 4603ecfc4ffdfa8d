// Console text I/O on POSIX: the UTF-8 bytes go to and come from the descriptors as they are.
#include "platform/console.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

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

// Bytes of standard input read past the last line handed out.
struct StdinBuffer {
  std::mutex mutex;
  std::string pending;
  bool ended = false;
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
  size_t scanned = 0;
  for (;;) {
    size_t newline = in.pending.find('\n', scanned);
    if (newline != std::string::npos) {
      std::string line = in.pending.substr(0, newline);
      in.pending.erase(0, newline + 1);
      return line;
    }
    scanned = in.pending.size();
    if (in.ended) break;
    char chunk[4096];
    ssize_t n = ::read(0, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) {
      in.ended = true;
      break;
    }
    in.pending.append(chunk, static_cast<size_t>(n));
  }
  if (in.pending.empty()) return std::nullopt;
  std::string line = std::move(in.pending);
  in.pending.clear();
  return line;
}

}  // namespace platform
