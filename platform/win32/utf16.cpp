// UTF-8 <-> UTF-16 conversion with the system's CP_UTF8 converters.
#include "utf16.h"

#include <windows.h>

#include <climits>

namespace platform::win32 {
namespace {

bool is_high(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Replaces every unpaired surrogate with U+FFFD, so the result never depends on how a given
// system version treats them.
std::wstring with_pairs_only(std::wstring_view text) {
  std::wstring out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    if (is_high(out[i]) && i + 1 < out.size() && is_low(out[i + 1])) {
      ++i;
    } else if (is_high(out[i]) || is_low(out[i])) {
      out[i] = 0xFFFD;
    }
  }
  return out;
}

}  // namespace

bool has_unpaired_surrogate(std::wstring_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (is_high(text[i]) && i + 1 < text.size() && is_low(text[i + 1])) {
      ++i;
    } else if (is_high(text[i]) || is_low(text[i])) {
      return true;
    }
  }
  return false;
}

std::wstring to_utf16(std::string_view utf8) {
  if (utf8.empty() || utf8.size() > INT_MAX) return {};
  int size = static_cast<int>(utf8.size());
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), n);
  return out;
}

std::string to_utf8(std::wstring_view utf16) {
  if (utf16.empty() || utf16.size() > INT_MAX) return {};
  std::wstring clean = with_pairs_only(utf16);
  int size = static_cast<int>(clean.size());
  int n = WideCharToMultiByte(CP_UTF8, 0, clean.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, clean.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace platform::win32
