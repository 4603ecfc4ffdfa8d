// The UTF-8 and UTF-16 conversions of the Win32 calls, checked on every host.
#include "utf16.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace platform {
namespace {

using namespace std::string_literals;

// The first table must hold in both directions; the later tables are checked one way only, since
// replacing invalid input with U+FFFD loses what was replaced and cannot round-trip.
TEST(Utf16, ConvertsBothWaysAndReplacesWhatIsNoText) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  const Case both_ways[] = {
      {"", u""},
      {"kzm4 a\tb", u"kzm4 a\tb"},
      {"a\0b"s, u"a\0b"s},
      {"\xC3\xA9\xD0\x96", u"\u00E9\u0416"},
      {"\xE6\xBC\xA2\xEF\xBF\xBD\xEF\xBB\xBF", u"\u6F22\uFFFD\uFEFF"},
      {"\xF0\x9F\x8E\xAE", u"\xD83C\xDFAE"},
      {"\xF4\x8F\xBF\xBF\xF0\x90\x80\x80", u"\xDBFF\xDFFF\xD800\xDC00"},
  };
  // The "s" literals keep the embedded NUL, which a plain string literal would end at, so that row
  // checks that both conversions carry it through unchanged.
  for (const Case& c : both_ways) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16);
    EXPECT_EQ(utf16_to_utf8(c.utf16), c.utf8);
  }

  // One U+FFFD for each maximal part that begins no valid sequence.
  const Case from_utf8[] = {
      {"\xFF", u"\uFFFD"},
      {"a\xC3", u"a\uFFFD"},
      {"\xC3(", u"\uFFFD("},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // a surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xE2\x82z", u"\uFFFDz"},                          // cut short
      {"\xF0\x9F\x8E", u"\uFFFD"},
      {"\x80\xBF", u"\uFFFD\uFFFD"},
  };
  for (const Case& c : from_utf8) {
    // PrintToString shows the bytes escaped, since these inputs are not valid UTF-8 and would
    // print unreadably as raw text.
    SCOPED_TRACE(testing::PrintToString(c.utf8));
    EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16);
  }

  // Each unpaired surrogate, leading or trailing, becomes the bytes that U+FFFD has in the
  // round-trip table, while a proper pair after it still converts normally, as the last entry
  // shows.
  const std::u16string lone[] = {u"\xD83C", u"a\xDFAE", u"\xDFAE\xD83C", u"\xD83C\xD83C\xDFAE"};
  const std::string lone_utf8[] = {"\xEF\xBF\xBD", "a\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD",
                                   "\xEF\xBF\xBD\xF0\x9F\x8E\xAE"};
  // lone and lone_utf8 are parallel arrays read with the same index, so an entry added to one
  // needs its partner in the other.
  for (std::size_t i = 0; i < std::size(lone); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(has_unpaired_surrogate(lone[i]));
    EXPECT_EQ(utf16_to_utf8(lone[i]), lone_utf8[i]);
  }
  // A surrogate pair in proper order, among other text, is not reported.
  EXPECT_FALSE(has_unpaired_surrogate(u"a\xD83C\xDFAE\u00E9"));
}

}  // namespace
}  // namespace platform
