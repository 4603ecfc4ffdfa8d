// Console text I/O on Windows: UTF-16 for a real console, the UTF-8 bytes for pipes and files.
#include "platform/console.h"

#include <windows.h>

#include <mutex>
#include <string>

#include "../common/console_text.h"
#include "../common/line_buffer.h"
#include "../common/utf16.h"

namespace platform {
namespace {

// The standard streams by number: 0 input, 1 output, 2 error.
constexpr DWORD STD_HANDLES[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

bool is_console(int stream, HANDLE h) {
  static win_console::ConsoleKinds<HANDLE> kinds;
  return kinds.is_console(stream, h, [](HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
  });
}

void write_handle(int stream, std::string_view text) {
  if (text.empty()) return;
  HANDLE h = GetStdHandle(STD_HANDLES[stream]);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return;
  if (is_console(stream, h)) {
    // The console shows UTF-16 whatever its code page.
    win_console::write_in_slices(utf8_to_utf16(text), [h](std::u16string_view slice) {
      DWORD written = 0;
      if (!WriteConsoleW(h, reinterpret_cast<const wchar_t*>(slice.data()),
                         static_cast<DWORD>(slice.size()), &written, nullptr)) {
        return std::size_t{0};
      }
      return std::size_t{written};
    });
    return;
  }
  while (!text.empty()) {
    DWORD size = text.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(text.size());
    DWORD written = 0;
    if (!WriteFile(h, text.data(), size, &written, nullptr)) return;
    text.remove_prefix(written);
  }
}

// Standard input is read by one reader at a time, whatever thread asks.
struct StdinBuffer {
  std::mutex mutex;
  LineBuffer<std::string> bytes;    // pipe or file
  win_console::LineReader console;  // a real console
};

StdinBuffer& stdin_buffer() {
  static StdinBuffer buffer;
  return buffer;
}

std::optional<std::string> read_console_line(HANDLE h, win_console::LineReader& in) {
  return in.next_line([h](std::u16string& pending) {
    wchar_t chunk[1024];
    DWORD n = 0;
    if (!ReadConsoleW(h, chunk, 1024, &n, nullptr)) return ReadMore::Failed;
    if (n == 0) return ReadMore::End;
    pending.append(chunk, chunk + n);
    return ReadMore::Appended;
  });
}

std::optional<std::string> read_file_line(HANDLE h, LineBuffer<std::string>& in) {
  return in.next_line([h](std::string& pending) {
    char chunk[4096];
    DWORD n = 0;
    if (!ReadFile(h, chunk, sizeof chunk, &n, nullptr)) {
      // A pipe whose writer has gone reports its end as a broken pipe.
      return GetLastError() == ERROR_BROKEN_PIPE ? ReadMore::End : ReadMore::Failed;
    }
    if (n == 0) return ReadMore::End;
    pending.append(chunk, n);
    return ReadMore::Appended;
  });
}

}  // namespace

void write_stdout(std::string_view text) { write_handle(1, text); }
void write_stderr(std::string_view text) { write_handle(2, text); }

std::optional<std::string> read_stdin_line() {
  StdinBuffer& in = stdin_buffer();
  std::lock_guard lock(in.mutex);
  HANDLE h = GetStdHandle(STD_HANDLES[0]);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return std::nullopt;
  return is_console(0, h) ? read_console_line(h, in.console) : read_file_line(h, in.bytes);
}

}  // namespace platform
