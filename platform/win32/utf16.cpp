// The pure UTF-8 <-> UTF-16 conversions, with wchar_t strings for the Win32 calls.
#include "utf16.h"

#include "../common/utf16.h"

namespace platform::win32 {

std::wstring to_utf16(std::string_view utf8) {
  const std::u16string units = utf8_to_utf16(utf8);
  return std::wstring(units.begin(), units.end());
}

std::string to_utf8(std::wstring_view utf16) {
  return utf16_to_utf8(std::u16string(utf16.begin(), utf16.end()));
}

}  // namespace platform::win32
