// Fuzz-style tests of the launcher.json reader and writer with a fixed seed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "kzm4/config.h"
#include "test_support.h"

namespace kzm4 {

// Failures show a Config as the text it is written as.
inline void PrintTo(const Config& config, std::ostream* out) {
  *out << testing::PrintToString(config_to_json(config));
}

namespace {

// Cases per test; KZM4_FUZZ_ITERATIONS raises it for a longer local run.
int iterations() {
  if (const char* text = std::getenv("KZM4_FUZZ_ITERATIONS")) {
    const int n = std::atoi(text);
    if (n > 0) return n;
  }
  return 5000;
}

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

// Characters for random valid texts: every control byte, JSON's special characters, and
// characters of two, three and four bytes.
std::string random_utf8(Random& rng) {
  static const char* const PIECES[] = {"a",
                                       "Z",
                                       "0",
                                       " ",
                                       "\\",
                                       "\"",
                                       "/",
                                       "\x7F",
                                       "\t",
                                       "\n",
                                       "\r",
                                       "\b",
                                       "\f",
                                       "\xC3\xA9",
                                       "\xD0\x96",
                                       "\xE6\xBC\xA2",
                                       "\xEF\xBB\xBF",
                                       "\xF0\x9F\x8E\xAE",
                                       "C:\\Games\\",
                                       "\\u0041"};
  std::string text;
  const std::size_t length = rng.below(12);
  for (std::size_t i = 0; i < length; ++i) {
    if (rng.one_in(5)) {
      text += static_cast<char>(rng.below(0x20));  // NUL included
    } else {
      text += rng.pick(PIECES);
    }
  }
  return text;
}

Config random_config(Random& rng) {
  Config c;
  c.lean_exe = random_utf8(rng);
  c.dev_exe = random_utf8(rng);
  c.data_root = random_utf8(rng);
  c.use_dev = rng.one_in(2);
  const std::size_t entries = rng.below(6);
  for (std::size_t i = 0; i < entries; ++i) c.game[random_utf8(rng)] = random_utf8(rng);
  return c;
}

std::string random_bytes(Random& rng) {
  std::string bytes(rng.below(64), '\0');
  for (char& b : bytes) b = static_cast<char>(rng.below(256));
  return bytes;
}

std::string token_soup(Random& rng) {
  static const char* const TOKENS[] = {"{",
                                       "}",
                                       "[",
                                       "]",
                                       ",",
                                       ":",
                                       " ",
                                       "\n",
                                       "\r\n",
                                       "\t",
                                       "\"",
                                       "\\",
                                       "\"\"",
                                       "\"lean_exe\"",
                                       "\"dev_exe\"",
                                       "\"data_root\"",
                                       "\"use_dev\"",
                                       "\"game\"",
                                       "\"x\"",
                                       "true",
                                       "false",
                                       "null",
                                       "0",
                                       "-1.5e3",
                                       "1e999",
                                       "18446744073709551616",
                                       "\"\\u00e9\"",
                                       "\"\\ud83d\"",
                                       "\"\\ud83d\\ude00\"",
                                       "\"\\q\"",
                                       "\xEF\xBB\xBF",
                                       "\xC3",
                                       "\x01",
                                       "/*",
                                       "*/"};
  std::string text;
  const std::size_t count = rng.below(40);
  for (std::size_t i = 0; i < count; ++i) text += rng.pick(TOKENS);
  return text;
}

std::string mutated(Random& rng, std::string text) {
  const std::size_t steps = 1 + rng.below(4);
  for (std::size_t step = 0; step < steps; ++step) {
    const std::size_t at = rng.below(text.size() + 1);
    const std::size_t span = rng.below(std::min<std::size_t>(16, text.size() - at) + 1);
    switch (rng.below(5)) {
      case 0:
        if (at < text.size()) text[at] = static_cast<char>(text[at] ^ (1 << rng.below(8)));
        break;
      case 1:
        text.insert(at, 1, static_cast<char>(rng.below(256)));
        break;
      case 2:
        text.erase(at, span);
        break;
      case 3:
        text.resize(at);
        break;
      default:
        text.insert(at, text.substr(at, span));
        break;
    }
  }
  return text;
}

// What any accepted text must satisfy: its Config writes out and reads back equal.
void check_text(std::string_view text) {
  const std::optional<Config> read = config_from_json(text);
  if (read) {
    EXPECT_EQ(config_from_json(config_to_json(*read)), read) << testing::PrintToString(text);
  }
}

TEST(ConfigFuzz, WrittenConfigsReadBackEqual) {
  Random rng(0x6b7a6d34);
  for (int i = 0; i < iterations(); ++i) {
    const Config c = random_config(rng);
    const std::string text = config_to_json(c);
    const std::optional<Config> read = config_from_json(text);
    ASSERT_TRUE(read.has_value()) << testing::PrintToString(text);
    ASSERT_EQ(*read, c) << testing::PrintToString(text);
  }
}

TEST(ConfigFuzz, ArbitraryInputIsRefusedOrReadConsistently) {
  Random rng(20240611);
  const std::string seeds[] = {
      config_to_json(Config{}),
      R"(["C:\\a", "", "d\u00e9", true, {"k": "v", "k": "w"}])",
      R"({"v": [1, {"a": null}], "game": {"x": "\ud83d\ude00"}, "use_dev": false,)"
      R"( "data_root": "", "dev_exe": "", "lean_exe": ""})",
  };
  for (int i = 0; i < iterations(); ++i) {
    SCOPED_TRACE(i);
    check_text(random_bytes(rng));
    check_text(token_soup(rng));
    check_text(mutated(rng, config_to_json(random_config(rng))));
    check_text(mutated(rng, rng.pick(seeds)));
  }
}

TEST(ConfigFuzz, LoadingAFileAgreesWithTheReader) {
  Random rng(77);
  test::TempDir dir("kzm4-config-fuzz");
  const std::string file = dir / "launcher.json";
  const int files = std::max(iterations() / 20, 20);
  for (int i = 0; i < files; ++i) {
    SCOPED_TRACE(i);
    std::string text;
    switch (i % 3) {
      case 0:
        text = random_bytes(rng);
        break;
      case 1:
        text = token_soup(rng);
        break;
      default:
        text = mutated(rng, config_to_json(random_config(rng)));
        break;
    }
    test::write_text(file, text);
    EXPECT_EQ(load_config(dir.path()), config_from_json(text).value_or(Config{}))
        << testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace kzm4
