// Fuzz-style tests of the launcher.json reader and writer with fixed seeds, checked against the
// model reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "config_documents.h"
#include "config_model.h"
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
  // A value atoi reads as zero or less, including text that is no number, falls back to the
  // default.
  if (const char* text = std::getenv("KZM4_FUZZ_ITERATIONS")) {
    const int n = std::atoi(text);
    if (n > 0) return n;
  }
  return 5000;
}

using test::Break;
using test::Random;
using test::random_config;

// 0 to 63 bytes of any value, so NULs and invalid UTF-8 are common.
std::string random_bytes(Random& rng) {
  std::string bytes(rng.below(64), '\0');
  for (char& b : bytes) b = static_cast<char>(rng.below(256));
  return bytes;
}

// 0 to 39 JSON-like tokens joined with no grammar, which reaches the tokenizer's edge cases far
// more often than random bytes do.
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
  // One to four edits, each at a position from 0 up to and including the end of the text.
  const std::size_t steps = 1 + rng.below(4);
  for (std::size_t step = 0; step < steps; ++step) {
    const std::size_t at = rng.below(text.size() + 1);
    // at never exceeds the size, so the subtraction cannot wrap; span is at most 16 and never runs
    // past the end.
    const std::size_t span = rng.below(std::min<std::size_t>(16, text.size() - at) + 1);
    switch (rng.below(5)) {
      case 0:
        // Flips one of the eight bits of a byte; skipped when at is the end.
        if (at < text.size()) text[at] = static_cast<char>(text[at] ^ (1 << rng.below(8)));
        break;
      case 1:
        text.insert(at, 1, static_cast<char>(rng.below(256)));
        break;
      case 2:
        text.erase(at, span);
        break;
      case 3:
        // Cuts the text at `at`.
        text.resize(at);
        break;
      default:
        // Doubles the span in place.
        text.insert(at, text.substr(at, span));
        break;
    }
  }
  return text;
}

// Every text: the reader and the model agree, and what is accepted writes out and reads back
// equal.
void check_text(std::string_view text) {
  // Agreement is checked for refused texts too, where both must give none.
  const std::optional<Config> read = config_from_json(text);
  EXPECT_EQ(read, model::read_config_document(text)) << testing::PrintToString(text);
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
  // Starting texts for mutation: the writer's default, an array form with a repeated game key, and
  // an object with ignored members in another order.
  const std::string seeds[] = {
      config_to_json(Config{}),
      R"(["C:\\a", "", "d\u00e9", true, {"k": "v", "k": "w"}])",
      R"({"v": [1, {"a": null}], "game": {"x": "\ud83d\ude00"}, "use_dev": false,)"
      R"( "data_root": "", "dev_exe": "", "lean_exe": ""})",
  };
  for (int i = 0; i < iterations(); ++i) {
    // The iteration number in failures lets a case be found again under the fixed seed.
    SCOPED_TRACE(i);
    check_text(random_bytes(rng));
    check_text(token_soup(rng));
    check_text(mutated(rng, config_to_json(random_config(rng))));
    check_text(mutated(rng, rng.pick(seeds)));
  }
}

// Documents that break one rule at a time, so that refusals come for one reason each and the
// accepted ones are more than a lucky few. The generator knows what each should give, which
// checks the model as well as the reader.
TEST(ConfigFuzz, NearlyValidDocumentsAgreeWithTheModel) {
  Random rng(0x10300);
  // At least 2000 documents, so every rule still gets cases when the iteration count is set low.
  const int documents = std::max(iterations(), 2000);
  std::array<int, static_cast<std::size_t>(Break::count)> per_break{};
  int accepted = 0;
  for (int i = 0; i < documents; ++i) {
    // About a third unbroken, the rest spread over the rules.
    const auto broken =
        rng.one_in(3) ? Break::none : static_cast<Break>(1 + rng.below(per_break.size() - 1));
    const test::Document doc = test::nearly_valid_document(rng, broken);
    SCOPED_TRACE(testing::Message() << i << ": " << test::break_name(doc.broken) << ": "
                                    << testing::PrintToString(doc.text));
    ++per_break[static_cast<std::size_t>(doc.broken)];
    const std::optional<Config> model = model::read_config_document(doc.text);
    // The generator's expectation is the reference here, so a mismatch points at the model and
    // stops the run.
    ASSERT_EQ(model, doc.expected) << "the model reader disagrees with the generator";
    check_text(doc.text);
    accepted += model.has_value();
  }
  // Every rule, none included, must have come up at least once.
  for (std::size_t b = 0; b < per_break.size(); ++b) {
    EXPECT_GT(per_break[b], 0) << test::break_name(static_cast<Break>(b));
  }
  // Both outcomes must be common, or one half of the reader goes unchecked.
  EXPECT_GT(accepted, documents / 5);
  EXPECT_GT(documents - accepted, documents / 5);
}

TEST(ConfigFuzz, LoadingAFileAgreesWithTheModel) {
  Random rng(77);
  test::TempDir dir("kzm4-config-fuzz");
  const std::string file = dir / "launcher.json";
  // A twentieth as many cases, at least 20, since each one writes a file.
  const int files = std::max(iterations() / 20, 20);
  for (int i = 0; i < files; ++i) {
    SCOPED_TRACE(i);
    std::string text;
    switch (i % 4) {
      case 0:
        text = random_bytes(rng);
        break;
      case 1:
        text = token_soup(rng);
        break;
      case 2:
        text = mutated(rng, config_to_json(random_config(rng)));
        break;
      default:
        // nul_byte documents check that loading reads the whole file, NULs included, as the model
        // does.
        text = test::nearly_valid_document(rng, rng.one_in(2) ? Break::none : Break::nul_byte).text;
        break;
    }
    test::write_text(file, text);
    // A refused text loads as the default Config.
    EXPECT_EQ(load_config(dir.path()), model::read_config_document(text).value_or(Config{}))
        << testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace kzm4
