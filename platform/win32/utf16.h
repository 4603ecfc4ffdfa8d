// UTF-8 <-> UTF-16 conversion at the Win32 calls (internal to the Win32 half of the OS layer).
#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

// Invalid UTF-8 becomes U+FFFD.
std::wstring to_utf16(std::string_view utf8);
// An unpaired surrogate from the system becomes U+FFFD.
std::string to_utf8(std::wstring_view utf16);

}  // namespace platform::win32
