// Text helpers shared by the core and the front ends: UTF-8, Unicode white space, numbers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kzm4 {

bool is_valid_utf8(std::string_view text);
// Valid UTF-8 unchanged; each maximal invalid part becomes U+FFFD, so the result is text that
// can be shown and stored.
std::string to_valid_utf8(std::string_view text);
// Equal when only the letters A-Z and a-z differ in case.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// Unicode code points in valid UTF-8 (each byte of an invalid sequence counts as one).
std::size_t code_point_count(std::string_view text);

// Characters with the Unicode White_Space property.
bool is_unicode_space(char32_t c);
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
// Maximal runs of characters that are not white space.
std::vector<std::string_view> split_words(std::string_view text);

// `text` followed by spaces up to `width` code points; a longer text stays whole.
std::string pad_right(std::string_view text, std::size_t width);

// Strict decimal: optional sign, digits with optional fraction and exponent, or inf, infinity,
// nan in any case; nothing around it. Too large a magnitude gives infinity.
std::optional<double> parse_decimal(std::string_view text);
// The same form read as a 32-bit float, rounded once to it (never through a double first).
std::optional<float> parse_decimal_float(std::string_view text);
// Fixed notation with six decimals, rounded to nearest; "inf", "-inf" and "NaN".
std::string format_fixed6(double value);

}  // namespace kzm4
