// The system error text on Windows: FormatMessageW's message and the Win32 error code.
#include "platform/error.h"

#include <windows.h>

#include <string>

#include "utf16.h"

namespace platform {

std::string system_error_text(int code) {
  wchar_t* buffer = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring message = n > 0 && buffer ? std::wstring(buffer, n) : std::wstring();
  if (buffer) LocalFree(buffer);
  // The system's messages end in a line break.
  while (!message.empty() && (message.back() == L' ' || message.back() == L'\t' ||
                              message.back() == L'\r' || message.back() == L'\n')) {
    message.pop_back();
  }
  std::string text = message.empty() ? "Unknown error" : win32::to_utf8(message);
  return text + " (os error " + std::to_string(code) + ")";
}

std::string last_error_text() { return system_error_text(static_cast<int>(GetLastError())); }

}  // namespace platform
