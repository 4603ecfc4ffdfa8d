// UTF-8 checks, Unicode white space, padding, and the strict decimal reader and writer.
#include "kzm4/text.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

namespace kzm4 {
namespace {

struct Decoded {
  char32_t code_point;
  std::size_t length;  // 0 when the bytes at the position are no valid sequence
};

// Decodes one strict UTF-8 sequence at `pos`: shortest form only, no surrogates, at most U+10FFFF.
Decoded decode_at(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return {lead, 1};
  std::size_t length;
  char32_t cp;
  char32_t min;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return {0, 0};
  }
  if (text.size() - pos < length) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (next & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
  return {cp, length};
}

// Length of the white-space character starting at `pos`, or 0.
std::size_t space_at(std::string_view text, std::size_t pos) {
  const Decoded d = decode_at(text, pos);
  return d.length != 0 && is_unicode_space(d.code_point) ? d.length : 0;
}

// Length of the white-space character ending at `end`, or 0.
std::size_t space_before(std::string_view text, std::size_t end) {
  for (std::size_t length = 1; length <= 4 && length <= end; ++length) {
    const Decoded d = decode_at(text, end - length);
    if (d.length == length) return is_unicode_space(d.code_point) ? length : 0;
  }
  return 0;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool is_valid_utf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    // Every line a child prints is checked, and most are ASCII throughout.
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t length = decode_at(text, pos).length;
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string to_valid_utf8(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  std::string out;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char b = byte(i);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    }
    std::size_t j = i + 1;
    if (length > 0) {
      while (j < i + length && j < text.size()) {
        unsigned char c = byte(j);
        bool ok = j == i + 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
        if (!ok) break;
        ++j;
      }
    }
    if (length > 0 && j == i + length) {
      out.append(text.substr(i, length));
    } else {
      out += "\xEF\xBF\xBD";
    }
    i = j;
  }
  return out;
}

std::size_t code_point_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t length = decode_at(text, pos).length;
    pos += length == 0 ? 1 : length;
  }
  return count;
}

bool is_unicode_space(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view trim_start(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t length = space_at(text, pos);
    if (length == 0) break;
    pos += length;
  }
  return text.substr(pos);
}

std::string_view trim(std::string_view text) {
  text = trim_start(text);
  std::size_t end = text.size();
  while (end > 0) {
    const std::size_t length = space_before(text, end);
    if (length == 0) break;
    end -= length;
  }
  return text.substr(0, end);
}

std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (const std::size_t length = space_at(text, pos); length != 0) {
      pos += length;
      continue;
    }
    const std::size_t start = pos;
    // Bytes that are no valid UTF-8 belong to the word, one at a time.
    while (pos < text.size() && space_at(text, pos) == 0) {
      const std::size_t length = decode_at(text, pos).length;
      pos += length == 0 ? 1 : length;
    }
    words.push_back(text.substr(start, pos - start));
  }
  return words;
}

std::string pad_right(std::string_view text, std::size_t width) {
  std::string out(text);
  const std::size_t count = code_point_count(text);
  if (count < width) out.append(width - count, ' ');
  return out;
}

namespace {

// inf, infinity or nan in any case, the sign left out.
template <class Float>
std::optional<Float> special_value(std::string_view text) {
  if (equals_ignoring_ascii_case(text, "inf") || equals_ignoring_ascii_case(text, "infinity")) {
    return std::numeric_limits<Float>::infinity();
  }
  if (equals_ignoring_ascii_case(text, "nan")) return std::numeric_limits<Float>::quiet_NaN();
  return std::nullopt;
}

// The exponent after the 'e', the whole rest of the text: an optional sign and digits. None
// when there are no digits or anything else follows them.
std::optional<std::int64_t> read_exponent(std::string_view text) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  const std::size_t digits_start = pos;
  std::int64_t exponent = 0;
  while (pos < text.size() && is_digit(text[pos])) {
    // Saturate: beyond this every non-zero value is out of range either way.
    if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[pos] - '0');
    ++pos;
  }
  if (pos == digits_start || pos != text.size()) return std::nullopt;
  return negative ? -exponent : exponent;
}

// Checks the strict form after the sign: digits with an optional fraction (at least one digit
// in all), then an optional exponent. The value lies below 10 to the power returned, which
// tells an overflow from an underflow; none when the text strays from the form.
std::optional<std::int64_t> decimal_magnitude(std::string_view text) {
  std::size_t pos = 0;
  std::int64_t magnitude = 0;
  bool seen_significant = false;
  std::size_t int_digits = 0;
  while (pos < text.size() && is_digit(text[pos])) {
    if (text[pos] != '0') seen_significant = true;
    if (seen_significant) ++magnitude;
    ++pos, ++int_digits;
  }
  std::size_t frac_digits = 0;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && is_digit(text[pos])) {
      if (!seen_significant && text[pos] == '0') --magnitude;
      if (text[pos] != '0') seen_significant = true;
      ++pos, ++frac_digits;
    }
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  if (pos == text.size()) return magnitude;
  if (text[pos] != 'e' && text[pos] != 'E') return std::nullopt;
  const std::optional<std::int64_t> exponent = read_exponent(text.substr(pos + 1));
  if (!exponent) return std::nullopt;
  return magnitude + *exponent;
}

// The strict decimal form, read straight into `Float`: rounded once, to that type.
template <class Float>
std::optional<Float> parse_strict_decimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (const std::optional<Float> special = special_value<Float>(text)) {
    return negative ? -*special : *special;
  }

  // The form is checked first: from_chars alone would take "nan(1)" and refuse a '+' sign.
  const std::optional<std::int64_t> magnitude = decimal_magnitude(text);
  if (!magnitude) return std::nullopt;
  Float value = 0;
  const char* last = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone here; a leading digit at or above 10^0 can only have
    // overflowed, anything smaller only underflowed to below the least subnormal.
    value = *magnitude > 0 ? std::numeric_limits<Float>::infinity() : Float(0);
  } else if (ec != std::errc() || ptr != last) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace

std::optional<double> parse_decimal(std::string_view text) {
  return parse_strict_decimal<double>(text);
}

std::optional<float> parse_decimal_float(std::string_view text) {
  return parse_strict_decimal<float>(text);
}

std::string format_fixed6(double value) {
  if (value != value) return "NaN";
  // The longest finite double in fixed notation: 309 integer digits, a sign, a point and six.
  char buffer[330];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return std::string(buffer, result.ptr);
}

}  // namespace kzm4
