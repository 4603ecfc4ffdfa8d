// Tests of the text helpers: UTF-8 checks, white space, padding and the decimal reader and writer.
#include "kzm4/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace kzm4 {
namespace {

// Writes each byte as two upper-case hex digits and a space, so raw, invalid or NUL bytes show
// legibly in traces and comparisons; for example the bytes C3 A9 give "C3 A9 " and an empty view
// gives "".
std::string hex_of(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // Taking each byte as unsigned char keeps bytes of 0x80 and above from going negative, which
  // would index digits out of range after the shift.
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
    out += ' ';
  }
  return out;
}

// Each entry of valid must pass and each entry of invalid must fail; together they cover the edges
// of every encoding length and both sides of the surrogate gap.
TEST(Utf8, StrictValidation) {
  // The explicit length 12 keeps the embedded NUL in the view, since a bare literal would end at
  // it; a NUL byte must count as valid UTF-8 and must not end the scan.
  const std::string_view valid[] = {
      "",
      "plain ascii",
      std::string_view("nul \0 inside", 12),
      "\xC2\x80",           // U+0080, the first two-byte character
      "\xC3\xA9t\xC3\xA9",  // été
      "\xDF\xBF",           // U+07FF
      "\xE0\xA0\x80",       // U+0800, the first three-byte character
      "\xE2\x82\xAC",       // €
      "\xED\x9F\xBF",       // U+D7FF, just below the surrogates
      "\xEE\x80\x80",       // U+E000, just above them
      "\xEF\xBB\xBF",       // U+FEFF
      "\xEF\xBF\xBF",       // U+FFFF
      "\xF0\x90\x80\x80",   // U+10000
      "\xF0\x9F\x98\x80",   // 😀
      "\xF4\x8F\xBF\xBF",   // U+10FFFF, the last code point
  };
  for (std::string_view text : valid) {
    // Tracing the hex form makes a failing case name its exact bytes, which would not print
    // readably as text.
    SCOPED_TRACE(hex_of(text));
    EXPECT_TRUE(is_valid_utf8(text));
  }
  // The last entry is well formed until its final lone continuation byte, so the whole text must
  // be checked, not only a valid prefix.
  const std::string_view invalid[] = {
      "\x80",                  // lone continuation byte
      "a\xBF",                 //
      "\xC0\x80",              // overlong NUL
      "\xC1\xBF",              // overlong U+007F
      "\xE0\x80\x80",          // overlong
      "\xE0\x9F\xBF",          // overlong U+07FF
      "\xF0\x8F\xBF\xBF",      // overlong U+FFFF
      "\xED\xA0\x80",          // U+D800
      "\xED\xBF\xBF",          // U+DFFF
      "\xF4\x90\x80\x80",      // U+110000
      "\xF5\x80\x80\x80",      //
      "\xF8\x88\x80\x80\x80",  // five-byte form
      "\xFE",
      "\xFF",
      "\xC3",          // cut short at the end
      "\xE2\x82",      //
      "\xF0\x9F\x98",  //
      "\xC3"
      "A",  // continuation missing
      "\xE2\x82"
      "A",             //
      "\xE2\x28\xA1",  //
      "ok \xC3\xA9 then \xA9",
  };
  for (std::string_view text : invalid) {
    SCOPED_TRACE(hex_of(text));
    EXPECT_FALSE(is_valid_utf8(text));
  }
}

// A well-formed sequence counts as one, but every byte of an ill-formed one counts on its own:
// "a\xE2\x82" gives 3, and the last case gives 1 + 1 + 1 = 3 for the stray 0x80 between two good
// sequences.
TEST(Utf8, CodePointCount) {
  const std::pair<std::string_view, std::size_t> cases[] = {
      {"", 0},
      {"abc", 3},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 3},
      {"\xC3", 1},
      {"a\xE2\x82", 3},      // each byte of the cut sequence counts
      {"\xC0\x80", 2},       // overlong: two bytes, two counts
      {"\xED\xA0\x80x", 4},  // surrogate bytes count one by one
      {"\xE2\x82\xAC\x80\xE2\x82\xAC", 3},
  };
  for (const auto& [text, count] : cases) {
    SCOPED_TRACE(hex_of(text));
    EXPECT_EQ(code_point_count(text), count);
  }
}

// Valid text comes back byte for byte, and U+FFFD (EF BF BD) replaces each invalid part. A
// truncated sequence that began validly is one part, while bytes that can never begin a valid
// sequence are replaced one by one, so the three surrogate bytes give three replacements. The cut
// "a\xE2\x82" counts 3 in code_point_count but becomes just two characters here.
TEST(Utf8, InvalidPartsBecomeReplacementCharacters) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"a\xE2\x82", "a\xEF\xBF\xBD"},                            // a cut sequence is one part
      {"\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong: no valid prefix
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"qu\xC3"
       "ality",
       "qu\xEF\xBF\xBD"
       "ality"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(hex_of(text));
    EXPECT_EQ(to_valid_utf8(text), expected);
    // The repaired text must itself pass the strict check.
    EXPECT_TRUE(is_valid_utf8(to_valid_utf8(text)));
  }
}

// The first list holds every character that must count as space: the ASCII controls 09 to 0D,
// space, 0x85, 0xA0 and the higher separators. The second holds neighbours on each side of those
// ranges, plus zero-width and format characters such as U+200B and U+FEFF, which must not count.
TEST(WhiteSpace, TheUnicodeSet) {
  const char32_t spaces[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,  0x1680,
                             0x2000, 0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  // Unary plus promotes the char32_t, so a failure prints the code point as a hex number.
  for (char32_t c : spaces) EXPECT_TRUE(is_unicode_space(c)) << std::hex << +c;
  const char32_t others[] = {0x00,   0x08,   0x0E,   0x1C,   0x1F,   0x21,   'a',
                             0x84,   0x86,   0x9F,   0xA1,   0x180E, 0x1FFF, 0x200B,
                             0x200D, 0x2027, 0x202A, 0x2060, 0x2FFF, 0x3001, 0xFEFF};
  for (char32_t c : others) EXPECT_FALSE(is_unicode_space(c)) << std::hex << +c;
}

// trim strips Unicode space from both ends and trim_start only from the front. A space counts only
// when it is a whole, well-formed sequence, so a lone continuation byte or a cut lead byte next to
// a space stays in place.
TEST(WhiteSpace, TrimBothEndsAndStart) {
  struct Case {
    std::string_view text;
    std::string_view trimmed;
    std::string_view start_trimmed;
  };
  // In the last case the text ends in a lone 0x80, so the space before it is interior and both
  // results keep it.
  const Case cases[] = {
      {"", "", ""},
      {"plain", "plain", "plain"},
      {" \t\r\n\v\f", "", ""},
      {"  a b  ", "a b", "a b  "},
      {"\n value\r\n", "value", "value\r\n"},
      {"\xE3\x80\x80x\xE3\x80\x80", "x", "x\xE3\x80\x80"},  // U+3000
      {"\xC2\xA0\xE2\x80\xA8x\xE2\x81\x9F\xC2\x85", "x", "x\xE2\x81\x9F\xC2\x85"},
      {"\xE1\x9A\x80x\xE2\x80\x8A", "x", "x\xE2\x80\x8A"},        // U+1680, U+200A
      {"\xEF\xBB\xBFx\xEF\xBB\xBF", "\xEF\xBB\xBFx\xEF\xBB\xBF",  // U+FEFF stays
       "\xEF\xBB\xBFx\xEF\xBB\xBF"},
      {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},  // U+200B stays
      // Bytes that only look like the tail of a space are no space.
      {"x\xC3\xA0", "x\xC3\xA0", "x\xC3\xA0"},  // à ends in A0
      {" x\xA0", "x\xA0", "x\xA0"},
      {"\xA0 x", "\xA0 x", "\xA0 x"},
      {"x\x80\x80 ", "x\x80\x80", "x\x80\x80 "},
      {"x\xC2 ", "x\xC2", "x\xC2 "},
      {"x \x80", "x \x80", "x \x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex_of(c.text));
    // Comparing hex forms makes a mismatch print its raw bytes.
    EXPECT_EQ(hex_of(trim(c.text)), hex_of(c.trimmed));
    EXPECT_EQ(hex_of(trim_start(c.text)), hex_of(c.start_trimmed));
  }
}

// Words are split on runs of the same spaces that trim removes, and empty words are dropped, so
// all-space text gives no words. Bytes that do not decode to a space, including invalid ones,
// U+FEFF and a lone A0, stay inside a word.
TEST(WhiteSpace, SplitWords) {
  using Words = std::vector<std::string_view>;
  const std::pair<std::string_view, Words> cases[] = {
      {"", {}},
      {" \t\n ", {}},
      {"one", {"one"}},
      {"  one two\tthree\n", {"one", "two", "three"}},
      {"a\xE3\x80\x80"
       "b\xC2\xA0\xC2\xA0"
       "c",
       {"a", "b", "c"}},
      {"a\xEF\xBB\xBF"
       "b",
       {"a\xEF\xBB\xBF"
        "b"}},
      {"\xFFx y\xC3", {"\xFFx", "y\xC3"}},
      {"\xC3\xA0 \xA0", {"\xC3\xA0", "\xA0"}},
  };
  for (const auto& [text, words] : cases) {
    SCOPED_TRACE(hex_of(text));
    EXPECT_EQ(split_words(text), words);
  }
}

// Spaces are added until the text holds width code points, and the text is never cut. "été" is 5
// bytes but 3 code points, so width 5 adds two spaces. Text at or past the width, and width 0,
// come back unchanged.
TEST(Padding, CountsCodePoints) {
  struct Case {
    std::string_view text;
    std::size_t width;
    std::string_view padded;
  };
  const Case cases[] = {
      {"", 3, "   "},
      {"ab", 5, "ab   "},
      {"abc", 3, "abc"},
      {"abcdef", 3, "abcdef"},
      {"\xC3\xA9t\xC3\xA9", 5, "\xC3\xA9t\xC3\xA9  "},
      {"\xF0\x9F\x98\x80", 2, "\xF0\x9F\x98\x80 "},
      {"x", 0, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " to " + std::to_string(c.width));
    EXPECT_EQ(pad_right(c.text, c.width), c.padded);
  }
}

// Accepted are an optional sign, digits with an optional point that needs a digit on at least one
// side, and an optional exponent with at least one digit. Words for infinity and NaN are accepted
// in any letter case. Results round to the nearest double, overflow to a signed infinity and
// underflow to a signed zero.
TEST(ParseDecimal, AcceptsTheStrictForms) {
  const double inf = std::numeric_limits<double>::infinity();
  // Digits and exponent are combined before the range is judged: "100000e305" is 1e310 and becomes
  // inf, while "1000e305" and "0.000001e314" are both exactly 1e308. "0e99999999999" stays 0 even
  // though its exponent is far too large for an int.
  const std::pair<std::string_view, double> cases[] = {
      {"5", 5},
      {"5.", 5},
      {".5", 0.5},
      {"2.5e-3", 0.0025},
      {"+1", 1},
      {"-1", -1},
      {"007", 7},
      {"2.370370", 2.370370},
      {"1E5", 1e5},
      {"1e+5", 1e5},
      {"-.25E1", -2.5},
      {"0.1", 0.1},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"1e308", 1e308},
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e99999999999999999999", inf},
      {"100000e305", inf},
      {"1000e305", 1e308},
      {"0.000001e314", 1e308},
      {"4.9e-324", std::numeric_limits<double>::denorm_min()},
      {"1e-310", 1e-310},
      {"1e-400", 0},
      {"0.0001e-320", 0},
      {"0e99999999999", 0},
      {"inf", inf},
      {"INF", inf},
      {"+Infinity", inf},
      {"-inFINity", -inf},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(std::string(text));
    const auto parsed = parse_decimal(text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, value);
  }
  // Negative zero and a negative underflow must keep their sign, which == 0.0 cannot see, so
  // signbit checks it.
  for (std::string_view text : {"-0", "-0.0", "-1e-400"}) {
    SCOPED_TRACE(std::string(text));
    const auto parsed = parse_decimal(text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, 0.0);
    EXPECT_TRUE(std::signbit(*parsed));
  }
  // NaN never compares equal, so isnan is used here instead of EXPECT_EQ; a leading sign on nan is
  // accepted.
  for (std::string_view text : {"nan", "NaN", "NAN", "-nan", "+nAn"}) {
    SCOPED_TRACE(std::string(text));
    const auto parsed = parse_decimal(text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_TRUE(std::isnan(*parsed));
  }
}

// Both readers reject white space anywhere (no-break space too), separators, hex forms, nan
// payloads, partial or trailing words, doubled signs, incomplete exponents and an embedded NUL;
// each returns std::nullopt, never a partial value.
TEST(ParseDecimal, RejectsEverythingElse) {
  const std::string_view rejected[] = {
      "",
      " 1",
      "1 ",
      "\t1",
      "1\n",
      "\xC2\xA0"
      "1",
      "1,5",
      "1.2.3",
      "nan(1)",
      "nan()",
      "0x10",
      "0X1p3",
      "e5",
      ".",
      "-.",
      "+",
      "-",
      "+-1",
      "--1",
      "1e",
      "1e+",
      "1e-",
      ".e1",
      "5e1.5",
      "1d5",
      "1f",
      "1_000",
      "infin",
      "infinityx",
      "in f",
      "nana",
      "+ 1",
      "\xD9\xA3",
      "1e5x",
      std::string_view("1\0", 2),
  };
  for (std::string_view text : rejected) {
    SCOPED_TRACE(hex_of(text));
    EXPECT_EQ(parse_decimal(text), std::nullopt);
    // The float reader must reject exactly the same list.
    EXPECT_EQ(parse_decimal_float(text), std::nullopt);
  }
}

// Read as a float, the text is rounded once: a value just above the half-way point between two
// floats goes up, where a double would first round it onto that point and the float would then
// go to the even neighbour.
TEST(ParseDecimalFloat, RoundsOnceToAFloat) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::string_view text;
    float value;
    float through_double;  // what rounding to a double first would give
  };
  // 16777217 lies half-way between the floats 16777216 and 16777218, whose spacing is 2 at 2^24.
  // The tiny excess sends a direct float rounding up to 16777218. A double holds 16777217 exactly,
  // and casting that tie to float goes to the even neighbour, 16777216.
  const Case cases[] = {
      {"1.000000059604644776390625", 1.00000012f, 1.0f},
      {"16777217.000000001", 16777218.0f, 16777216.0f},
      {"-16777217.000000001", -16777218.0f, -16777216.0f},
      {"0.1", 0.1f, 0.1f},
      {"+2.5e-3", 0.0025f, 0.0025f},
      {"3.4028234e38", 3.4028234e38f, 3.4028234e38f},
      {"1e39", inf, inf},
      {"-1e39", -inf, -inf},
      {"1e-46", 0.0f, 0.0f},
      {"1e-45", 1e-45f, 1e-45f},
      {"Infinity", inf, inf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const auto parsed = parse_decimal_float(c.text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, c.value);
    // Where value and through_double agree, the case has no double-rounding hazard and checks
    // plain rounding, overflow and underflow.
    EXPECT_EQ(static_cast<float>(*parse_decimal(c.text)), c.through_double);
  }
  const auto nan = parse_decimal_float("-NaN");
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(*nan));
}

// Exactly six decimals come from the exact binary value, so 0.0000005, stored just below the half,
// rounds down. There is never an exponent: 1e300 prints every digit of its exact integer.
// Infinities print as inf and -inf, and NaN prints unsigned whatever its sign.
TEST(FormatFixed6, SixDecimalsNeverAnExponent) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::pair<double, std::string_view> cases[] = {
      {-1, "-1.000000"},
      {0, "0.000000"},
      {0.6, "0.600000"},
      {2.370370, "2.370370"},
      {0.5, "0.500000"},
      {1.0000005, "1.000001"},  // the double lies just above the half
      {0.0000005, "0.000000"},  // and this one just below it
      {0.0000015, "0.000002"},
      {1e-7, "0.000000"},
      {123456789.125, "123456789.125000"},
      {1e21, "1000000000000000000000.000000"},
      {1e300,
       "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371"
       "3750804478640437044438328838781769425232353604305756447921847867069828483872009265758037"
       "3783023379478809005936895323497079994508111903896764088007465274278014249457925878882005"
       "6842838115669472196386865459400540160.000000"},
      {inf, "inf"},
      {-inf, "-inf"},
      {nan, "NaN"},
      {-nan, "NaN"},
  };
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(std::string(text));
    EXPECT_EQ(format_fixed6(value), text);
  }
  // The most negative finite double has 309 integer digits, so its text is a sign, 309 digits, a
  // point and six zeros: 317 bytes.
  const std::string largest = format_fixed6(-std::numeric_limits<double>::max());
  EXPECT_EQ(largest.size(), 1 + 309 + 7u);
  EXPECT_TRUE(largest.ends_with(".000000"));
}

}  // namespace
}  // namespace kzm4
