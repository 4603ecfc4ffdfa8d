// UTF-8 and UTF-16 conversions for the Win32 calls, pure so that every host tests them.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Each maximal part of the text that begins no valid UTF-8 sequence becomes one U+FFFD.
std::u16string utf8_to_utf16(std::string_view utf8);
// An unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view utf16);
bool has_unpaired_surrogate(std::u16string_view utf16);

}  // namespace platform
