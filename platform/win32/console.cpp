// Console text I/O on Windows: UTF-16 for a real console, the UTF-8 bytes for pipes and files.
#include "platform/console.h"

#include <windows.h>

#include <mutex>
#include <string>

#include "../common/line_buffer.h"
#include "utf16.h"

namespace platform {
namespace {

bool is_console(HANDLE h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

void write_handle(DWORD which, std::string_view text) {
  if (text.empty()) return;
  HANDLE h = GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return;
  if (is_console(h)) {
    // The console shows UTF-16 whatever its code page; long texts go in slices that keep
    // surrogate pairs whole.
    std::wstring wide = win32::to_utf16(text);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
      size_t size = rest.size() < 8192 ? rest.size() : 8192;
      if (size < rest.size() && rest[size - 1] >= 0xD800 && rest[size - 1] <= 0xDBFF) --size;
      DWORD written = 0;
      if (!WriteConsoleW(h, rest.data(), static_cast<DWORD>(size), &written, nullptr) ||
          written == 0) {
        return;
      }
      rest.remove_prefix(written);
    }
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
  LineBuffer<std::string> bytes;   // pipe or file
  LineBuffer<std::wstring> units;  // console
};

StdinBuffer& stdin_buffer() {
  static StdinBuffer buffer;
  return buffer;
}

std::optional<std::string> read_console_line(HANDLE h, LineBuffer<std::wstring>& in) {
  std::optional<std::wstring> line = in.next_line([h](std::wstring& pending) {
    wchar_t chunk[1024];
    DWORD n = 0;
    if (!ReadConsoleW(h, chunk, 1024, &n, nullptr)) return ReadMore::Failed;
    if (n == 0) return ReadMore::End;
    pending.append(chunk, n);
    return ReadMore::Appended;
  });
  if (!line) return std::nullopt;
  // The console ends a typed line with CR LF; the CR is not part of what was typed.
  if (!line->empty() && line->back() == L'\r') line->pop_back();
  // Ctrl+Z at the start of a line is the console's end of input.
  if (!line->empty() && line->front() == 0x1A) {
    in.ended = true;
    return std::nullopt;
  }
  if (win32::has_unpaired_surrogate(*line)) return std::nullopt;
  return win32::to_utf8(*line);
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

void write_stdout(std::string_view text) { write_handle(STD_OUTPUT_HANDLE, text); }
void write_stderr(std::string_view text) { write_handle(STD_ERROR_HANDLE, text); }

std::optional<std::string> read_stdin_line() {
  StdinBuffer& in = stdin_buffer();
  std::lock_guard lock(in.mutex);
  HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return std::nullopt;
  return is_console(h) ? read_console_line(h, in.units) : read_file_line(h, in.bytes);
}

}  // namespace platform
