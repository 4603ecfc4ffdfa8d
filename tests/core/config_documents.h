// Random Configs and launcher.json documents for the reader's fuzz-style tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "kzm4/config.h"

namespace kzm4::test {

// Only the engine's raw numbers, so every library draws the same cases.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  std::size_t below(std::size_t n) { return n == 0 ? 0 : engine_() % n; }
  bool one_in(std::size_t n) { return below(n) == 0; }
  template <class T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(N)];
  }

 private:
  std::mt19937_64 engine_;
};

// Valid UTF-8 with every control byte, JSON's special characters and characters of two, three
// and four bytes.
std::string random_utf8(Random& rng);
Config random_config(Random& rng);

// The rules of the file that a nearly valid document breaks, one at a time.
enum class Break {
  none,
  duplicate_member,
  missing_member,
  wrong_type,      // a path, use_dev, game or a value inside game of another JSON type
  use_dev_number,  // negative, zero, large and fractional numbers where a bool is due
  array_length,    // the array form with four or six elements
  byte_order_mark,
  space_before,  // white space that JSON does not count, in front of the document
  text_after,    // anything but JSON white space after the document
  bad_escape,
  lone_surrogate,
  raw_control,  // a raw control character inside a string
  nul_byte,     // a raw NUL inside a string or between tokens
  bad_utf8,
  trailing_comma,
  comment,
  bad_number,   // in an ignored member: a form JSON does not have, or beyond a double's range
  bad_nesting,  // an ignored member's value that does not close properly
  cut_short,
  count
};

const char* break_name(Break b);

struct Document {
  std::string text;
  Break broken = Break::none;
  // What the document holds: the Config it was written from, or none when a rule is broken.
  std::optional<Config> expected;
};

// A document in either form with random layout, escapes, ignored members (nested too) and
// repeated keys in game, that breaks `broken` and no other rule.
Document nearly_valid_document(Random& rng, Break broken);

}  // namespace kzm4::test
