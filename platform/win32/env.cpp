// Environment variables, the program folder and the temporary folder on Windows.
#include "platform/env.h"

#include <windows.h>

#include <string>

#include "../common/utf16.h"
#include "utf16.h"

namespace platform {

using win32::to_utf16;
using win32::to_utf8;

namespace {

// The value's UTF-16 units as the system holds them.
std::optional<std::wstring> get_env_units(std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::wstring wide_name = to_utf16(name);
  std::wstring value(128, L'\0');
  for (;;) {
    // An empty value also returns 0, without an error code.
    SetLastError(ERROR_SUCCESS);
    DWORD n =
        GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) {
      if (GetLastError() != ERROR_SUCCESS) return std::nullopt;
      return std::wstring();
    }
    if (n < value.size()) {
      value.resize(n);
      return value;
    }
    value.resize(n);
  }
}

}  // namespace

std::optional<std::string> get_env(std::string_view name) {
  auto value = get_env_units(name);
  if (!value) return std::nullopt;
  return to_utf8(*value);
}

std::optional<std::string> get_env_text(std::string_view name) {
  auto value = get_env_units(name);
  if (!value || has_unpaired_surrogate(std::u16string(value->begin(), value->end()))) {
    return std::nullopt;
  }
  return to_utf8(*value);
}

bool set_env(std::string_view name, std::string_view value) {
  if (name.empty()) return false;
  return SetEnvironmentVariableW(to_utf16(name).c_str(), to_utf16(value).c_str()) != 0;
}

std::string program_file() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    // The name was cut to the buffer's size.
    buffer.resize(buffer.size() * 2);
  }
  return to_utf8(buffer);
}

std::optional<std::string> temp_folder() {
  // GetTempPath2W (newer systems) keeps SYSTEM processes out of the shared Windows\Temp.
  using GetTempPathFn = DWORD(WINAPI*)(DWORD, LPWSTR);
  GetTempPathFn get_temp_path = GetTempPathW;
  if (HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll")) {
    if (FARPROC found = GetProcAddress(kernel32, "GetTempPath2W")) {
      get_temp_path = reinterpret_cast<GetTempPathFn>(reinterpret_cast<void*>(found));
    }
  }
  std::wstring buffer(MAX_PATH + 1, L'\0');
  for (;;) {
    DWORD n = get_temp_path(static_cast<DWORD>(buffer.size()), buffer.data());
    if (n == 0) return std::nullopt;
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.resize(n + 1);
  }
  std::string folder = to_utf8(buffer);
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

}  // namespace platform
