// The strict decimal reader against its grammar and the C library's strtod, and the six-decimal
// writer against printf.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "kzm4/text.h"

using kzm4::fuzz::check;

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

bool word(std::string_view text, std::string_view w) {
  if (text.size() != w.size()) return false;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
    if (c != w[i]) return false;
  }
  return true;
}

// Sign, then digits with an optional fraction (5, 5., .5) and exponent, or a word.
enum class Form { None, Number, Word };
Form form_of(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  if (word(text, "inf") || word(text, "infinity") || word(text, "nan")) return Form::Word;
  std::size_t pos = 0, mantissa_digits = 0;
  while (pos < text.size() && digit(text[pos])) ++pos, ++mantissa_digits;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && digit(text[pos])) ++pos, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return Form::None;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    const std::size_t exponent_start = pos;
    while (pos < text.size() && digit(text[pos])) ++pos;
    if (pos == exponent_start) return Form::None;
  }
  return pos == text.size() ? Form::Number : Form::None;
}

bool same_double(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;  // tells -0 from 0
}

std::string printf_fixed6(double value) {
  if (std::isnan(value)) return "NaN";
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.6f", value);
  return buffer;
}

void check_writer(double value) {
  const std::string text = kzm4::format_fixed6(value);
  check(text == printf_fixed6(value), "the six-decimal text differs from printf's");
  if (!std::isfinite(value)) return;
  const std::optional<double> back = kzm4::parse_decimal(text);
  check(back.has_value(), "a written number does not read back");
  check(kzm4::format_fixed6(*back) == text, "a written number reads back as another one");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<double> read = kzm4::parse_decimal(text);
  const Form form = form_of(text);
  check(read.has_value() == (form != Form::None), "the reader's forms are not the grammar's");
  if (read) {
    // strtod reads more forms (hex, white space) but the same decimal numbers; text holds no NUL
    // inside a number form, so it stops where the text does.
    const double expected = std::strtod(text.c_str(), nullptr);
    check(same_double(*read, expected), "the reader's value differs from strtod's");
    check_writer(*read);
  }
  if (size == sizeof(double)) {
    double bits;
    std::memcpy(&bits, data, sizeof bits);
    check_writer(bits);
  }
  return 0;
}
