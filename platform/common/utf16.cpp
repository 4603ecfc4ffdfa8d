// UTF-8 <-> UTF-16 by hand, so the result never depends on how a system version converts.
#include "utf16.h"

namespace platform {
namespace {

constexpr char16_t REPLACEMENT = 0xFFFD;

bool is_high(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Encodes one code point in 1 to 4 bytes by its range; for example, U+00E9 is below 0x800, so
// 0xC0|0x03 and 0x80|0x29 give C3 A9.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::u16string utf8_to_utf16(std::string_view utf8) {
  std::u16string out;
  // A UTF-16 text never has more units than the UTF-8 bytes it comes from, so this one reservation
  // is enough.
  out.reserve(utf8.size());
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    // The length the lead byte announces, and the range its second byte must lie in (which
    // rules out overlong forms, surrogates and values above U+10FFFF).
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    char32_t cp = 0;
    // Lead bytes C0, C1, F5 to FF and stray continuation bytes 80 to BF leave length 0, and each
    // becomes one U+FFFD.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, cp = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, cp = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    std::size_t next = i + 1;
    // Continuation bytes are taken only while they fit. A misfit, or the end of the text, stops
    // short, and the bytes taken so far become one U+FFFD, while the misfit is read again as a new
    // lead. For example, E2 82 41 gives U+FFFD and then 'A'.
    while (length > 0 && next < i + length && next < utf8.size()) {
      const unsigned char c = byte(next);
      const bool fits = next == i + 1 ? c >= low && c <= high : c >= 0x80 && c <= 0xBF;
      if (!fits) break;
      cp = (cp << 6) | (c & 0x3F);
      ++next;
    }
    if (length == 0 || next != i + length) {
      out += REPLACEMENT;
    } else if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      // Above U+FFFF, the value less 0x10000 splits into two 10-bit halves: U+1F600 leaves 0xF600,
      // giving D83D and DE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    i = next;
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    // A high surrogate takes the next unit only when that unit is low; the pair's value is
    // rebuilt, and ++i skips the low unit.
    if (is_high(unit) && i + 1 < utf16.size() && is_low(utf16[i + 1])) {
      append_utf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (utf16[++i] - 0xDC00));
    } else {
      append_utf8(out, is_high(unit) || is_low(unit) ? REPLACEMENT : unit);
    }
  }
  return out;
}

// Pairs units the same way utf16_to_utf8 does, so it is true exactly when that conversion would
// replace some unit.
bool has_unpaired_surrogate(std::u16string_view utf16) {
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    if (is_high(utf16[i]) && i + 1 < utf16.size() && is_low(utf16[i + 1])) {
      ++i;
    } else if (is_high(utf16[i]) || is_low(utf16[i])) {
      return true;
    }
  }
  return false;
}

}  // namespace platform
