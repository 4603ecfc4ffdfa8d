// Tests of the cvar values, their file form and the line merge of the cvar file.
#include "kzm4/cvar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "kzm4/launch.h"
#include "kzm4/settings.h"
#include "kzm4/text.h"

namespace kzm4 {
namespace {

// The cases pin the merge rules. The first line whose trimmed text before its first '=' equals a
// key is rewritten as "key = value", and every other line stays in its order. CRLF ends become LF,
// and lines left empty after their trailing carriage returns are stripped are dropped. Keys with
// no line are appended after the last line.
TEST(MergeCvarText, RewritesFirstKeyLinesKeepsTheRestAndAppendsInByteOrder) {
  const CvarValues values = {{"fullscreen", "true"}, {"resolution_scale", "4"}};
  // The expected output when no line of the old text matches either key: "fullscreen" comes before
  // "resolution_scale" because 'f' sorts before 'r' in byte order.
  const std::string tail = "fullscreen = true\nresolution_scale = 4\n";
  struct Case {
    const char* name;
    std::string old_text;
    CvarValues values;
    std::string new_text;
  };
  // Worked edge cases: "\r\r\n" loses both carriage returns, which leaves an empty line that is
  // dropped, so the result is "". In "a\rb = 1\r\r\r\n\r" only the carriage returns at line ends
  // go, and the final "\r" line becomes empty and is dropped. Comment lines, other letter case,
  // quoted keys and a leading byte-order mark all keep a line from matching, while multi-byte
  // white space around the key does not.
  const std::vector<Case> cases = {
      {"empty text, no values", "", {}, ""},
      {"empty text", "", values, tail},
      {"header of a new file", "# Auto-generated cvar configuration\n", values,
       "# Auto-generated cvar configuration\n" + tail},
      {"rewritten in place, other lines kept in order",
       "# h\nresolution_scale = 1\nother = 1\nfullscreen = false\n", values,
       "# h\nresolution_scale = 4\nother = 1\nfullscreen = true\n"},
      {"CRLF ends become LF and empty lines go",
       "# h\r\n\r\nfullscreen = false\r\n\r\n\r\nother = 1\r\n", values,
       "# h\nfullscreen = true\nother = 1\nresolution_scale = 4\n"},
      {"only the trailing carriage returns go", "a\rb = 1\r\r\r\n\r", {}, "a\rb = 1\n"},
      {"\\r\\r\\n alone", "\r\r\n", {}, ""},
      {"\\r\\r\\n before appended keys", "\r\r\n", values, tail},
      {"lines of spaces or tabs stay", "  \n\t\nfullscreen=false\n \t", values,
       "  \n\t\nfullscreen = true\n \t\nresolution_scale = 4\n"},
      {"last line without line feed", "other = 1", values, "other = 1\n" + tail},
      {"indented key without spaces, trailing comment dropped", "\t  resolution_scale=8 # eight\n",
       values, "resolution_scale = 4\nfullscreen = true\n"},
      {"everything after the first = is dropped",
       "fullscreen = a = b\n",
       {{"fullscreen", "x"}},
       "fullscreen = x\n"},
      {"comment line holding the key stays, key appended",
       "# resolution_scale = 8\n  #fullscreen=false\n", values,
       "# resolution_scale = 8\n  #fullscreen=false\n" + tail},
      {"second line of the same key stays as it was",
       "resolution_scale = 1\nresolution_scale=2 # two\n", values,
       "resolution_scale = 4\nresolution_scale=2 # two\nfullscreen = true\n"},
      {"table headers are plain lines, appended keys land after the last",
       "[display]\nfullscreen = false\n[other]\nx = 1\n", values,
       "[display]\nfullscreen = true\n[other]\nx = 1\nresolution_scale = 4\n"},
      {"other letter case and quoted keys are not the key",
       "Fullscreen = false\n\"resolution_scale\" = 8\n", values,
       "Fullscreen = false\n\"resolution_scale\" = 8\n" + tail},
      {"a key without = is not a setting line", "fullscreen\n", values, "fullscreen\n" + tail},
      {"no key before =", "= 5\n  =\n", values, "= 5\n  =\n" + tail},
      {"Unicode white space around the key",
       "\xC2\xA0"
       "fullscreen\xE3\x80\x80=false\n\xE2\x80\x83resolution_scale\xE2\x80\xA8 = 1\n",
       values, tail},
      {"a comment never counts, even for a key that starts with #",
       "  #x = 0\n",
       {{"#x", "1"}},
       "  #x = 0\n#x = 1\n"},
      {"Unicode white space before a comment mark", "\xE2\x80\x83# fullscreen = false\n", values,
       "\xE2\x80\x83# fullscreen = false\n" + tail},
      {"a byte-order mark is no white space",
       "\xEF\xBB\xBF"
       "fullscreen = false\n",
       values,
       "\xEF\xBB\xBF"
       "fullscreen = false\n" +
           tail},
      {"keys of another launch stay",
       "bind_kzm4_debug = \"F7\"\nkzm4_stage_info = true\nfullscreen = false\n", values,
       "bind_kzm4_debug = \"F7\"\nkzm4_stage_info = true\nfullscreen = true\n"
       "resolution_scale = 4\n"},
  };
  // SCOPED_TRACE attaches the case name, so a failing expectation says which of the table rows
  // broke.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(merge_cvar_text(c.old_text, c.values), c.new_text);
  }
}

// Float values are parsed strictly and printed with six decimals: overflow prints inf, NaN prints
// "NaN", and anything unparseable prints 0.000000, including a leading space, a decimal comma or
// "". Text and Key values are wrapped in quotes with inner quotes and backslashes left as they
// are. Bool and Int values pass through untouched, even " 1.5x ".
TEST(FormatCvarValue, WritesEachKindInItsFileForm) {
  // Only the kind varies between rows, so each result depends on the kind and the value alone.
  auto row = [](SettingKind kind) { return Setting{"k", "", "", "", kind, false, {}}; };
  struct Case {
    SettingKind kind;
    std::string value;
    std::string file_form;
  };
  const std::vector<Case> cases = {
      {SettingKind::Float, "-1", "-1.000000"},
      {SettingKind::Float, "1.333333", "1.333333"},
      {SettingKind::Float, "2.370370", "2.370370"},
      {SettingKind::Float, "0.6", "0.600000"},
      {SettingKind::Float, "+.5", "0.500000"},
      {SettingKind::Float, "2.5e-3", "0.002500"},
      {SettingKind::Float, "1e400", "inf"},
      {SettingKind::Float, "-Infinity", "-inf"},
      {SettingKind::Float, "NAN", "NaN"},
      {SettingKind::Float, "abc", "0.000000"},
      {SettingKind::Float, " 1", "0.000000"},
      {SettingKind::Float, "1,5", "0.000000"},
      {SettingKind::Float, "", "0.000000"},
      {SettingKind::Text, "cas", "\"cas\""},
      {SettingKind::Text, "say \"hi\" \\ there", "\"say \"hi\" \\ there\""},
      {SettingKind::Text, "", "\"\""},
      {SettingKind::Key, "F5", "\"F5\""},
      {SettingKind::Bool, "yes", "yes"},
      {SettingKind::Int, "-1", "-1"},
      {SettingKind::Int, " 1.5x ", " 1.5x "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(format_cvar_value(row(c.kind), c.value), c.file_form);
  }
}

std::vector<std::string> keys_of(const std::vector<Setting>& rows) {
  std::vector<std::string> keys;
  for (const Setting& row : rows) keys.emplace_back(row.key);
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::vector<std::string> keys_of(const CvarValues& values) {
  std::vector<std::string> keys;
  for (const auto& entry : values) keys.push_back(entry.first);
  return keys;
}

// With use_dev off, cvar_values emits exactly the display, graphics and input rows, 25 keys.
// Stored values are formatted by kind. Unknown keys and keys in another letter case are ignored,
// and rows with no stored value get their formatted default.
TEST(CvarValues, PlayWritesTheNonDebugRowsAndDevAllOfThem) {
  Config config;
  config.game = {{"aspect_ratio", "1.6"},   {"present_effect", "fsr"},   {"monitor", "abc"},
                 {"bind_kzm4_debug", "F7"}, {"kzm4_stage_info", "true"}, {"no_such_setting", "1"},
                 {"Fullscreen", "false"}};

  std::vector<Setting> play_rows = display_settings();
  // Concatenates the three play groups after the display rows, giving the key set that play mode
  // must produce.
  for (const auto& group : {graphics_settings(), input_settings()}) {
    play_rows.insert(play_rows.end(), group.begin(), group.end());
  }
  CvarValues play = cvar_values(config);
  EXPECT_EQ(play.size(), 25u);
  EXPECT_EQ(keys_of(play), keys_of(play_rows));
  EXPECT_EQ(play["aspect_ratio"], "1.600000");
  EXPECT_EQ(play["present_effect"], "\"fsr\"");
  EXPECT_EQ(play["monitor"], "abc");
  EXPECT_EQ(play["fullscreen"], "true");  // the stored "Fullscreen" is another key
  EXPECT_EQ(play["ssao_strength"], "0.000000");
  EXPECT_EQ(play["input_backend"], "\"sdl\"");

  // Only the developer flag changes, so any difference between dev and play comes from that flag
  // alone.
  config.use_dev = true;
  CvarValues dev = cvar_values(config);
  // All 34 rows, which adds the debug binds and stage flags left out of play mode.
  EXPECT_EQ(dev.size(), 34u);
  EXPECT_EQ(keys_of(dev), keys_of(all_settings()));
  EXPECT_EQ(dev["bind_kzm4_debug"], "\"F7\"");
  EXPECT_EQ(dev["bind_kzm4_overlay"], "\"Home\"");
  EXPECT_EQ(dev["kzm4_stage_info"], "true");
  EXPECT_EQ(dev["kzm4_all_vs_stages"], "false");
  // Every play value must reappear unchanged in dev mode, so dev is a strict superset of play.
  for (const auto& [key, value] : play) {
    SCOPED_TRACE(key);
    EXPECT_EQ(dev[key], value);
  }
}

// ---- fuzz-style check of the merge ----

std::vector<std::string_view> lines_of(std::string_view text) {
  // Splits on LF and strips every trailing CR from each piece, keeping empty pieces. For example
  // "a\r\nb\n" gives {"a", "b", ""}, and "" gives one empty line, so both texts are compared line
  // by line with the same rule.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    std::string_view line =
        text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

// The test's own reading of a setting line: it holds '=', the trimmed text before the first '='
// equals the key, and its first non-blank character is not '#'.
bool is_line_of(std::string_view line, std::string_view key) {
  std::size_t eq = line.find('=');
  return eq != std::string_view::npos && trim(line.substr(0, eq)) == key &&
         !trim_start(line).starts_with('#');
}

// A seeded generator of random cvar texts and configurations, so a failing round can be replayed
// from its seed and round number.
class Soup {
 public:
  explicit Soup(unsigned seed) : rng_(seed) {
    for (const Setting& row : all_settings()) keys_.emplace_back(row.key);
  }

  // A uniform value in [0, n-1]. Every caller passes n of at least 1.
  std::size_t below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
  }

  // Up to 119 bytes of any value, including NUL, lone CR or LF, and byte runs that are not valid
  // UTF-8.
  std::string random_bytes() {
    std::string out(below(120), '\0');
    for (char& c : out) c = static_cast<char>(below(256));
    return out;
  }

  // The pieces mix line ends, the '=' and '#' marks, ASCII and multi-byte white space, broken byte
  // runs, a table header, quotes and plain words.
  std::string tokens() {
    static const std::vector<std::string> pieces = {"\r",
                                                    "\n",
                                                    "\r\n",
                                                    "=",
                                                    "#",
                                                    " ",
                                                    "\t",
                                                    "\v",
                                                    "\f",
                                                    "\xC2\x85",
                                                    "\xC2\xA0",
                                                    "\xE2\x80\x83",
                                                    "\xE2\x80\xA8",
                                                    "\xE3\x80\x80",
                                                    "\xEF\xBB\xBF",
                                                    "\xff",
                                                    "\xC3",
                                                    "\xE2\x80",
                                                    "[table]",
                                                    "\"",
                                                    "x",
                                                    "1.5",
                                                    "é",
                                                    "\xF0\x9F\x8E\xAE"};
    std::string out;
    for (std::size_t n = below(60); n > 0; --n) {
      // There are 24 pieces plus 8 extra slots that yield a key-like name, so about one pick in
      // four is a setting key.
      std::size_t pick = below(pieces.size() + 8);
      out += pick < pieces.size() ? pieces[pick] : key_like();
    }
    return out;
  }

  // Applies up to 11 random edits: inserting up to 4 bytes of token soup, erasing 1 to 8 bytes,
  // overwriting one byte, or inserting a fresh setting line. An empty text forces position 0, and
  // the erase and overwrite branches skip positions past the end.
  std::string mutated(std::string text) {
    for (std::size_t n = below(12); n > 0; --n) {
      std::size_t at = text.empty() ? 0 : below(text.size() + 1);
      switch (below(4)) {
        case 0:
          text.insert(at, tokens().substr(0, 4));
          break;
        case 1:
          if (at < text.size()) text.erase(at, 1 + below(8));
          break;
        case 2:
          if (at < text.size()) text[at] = static_cast<char>(below(256));
          break;
        default:
          // The leading "\n" puts the inserted setting on its own line, and the CRLF end gives the
          // merge a carriage return to strip. The separator is "=" or " = " with equal odds.
          text.insert(at, "\n" + key_like() + (below(2) ? "=" : " = ") + "v\r\n");
      }
    }
    return text;
  }

  // A configuration whose values the merge must place, with odd but single-line values.
  Config config() {
    // The words include '#', '=', a quote, a space, "" and an overflowing float, but no line
    // break, so each formatted value still fits on one line.
    static const std::vector<std::string> words = {"true",  "0",  "-1", "2.5", "abc",  "é #",
                                                   "a = b", "\"", " ",  "",    "1e400"};
    Config config;
    config.use_dev = below(2) == 1;
    for (const std::string& key : keys_) {
      // Each key gets a stored value with probability one in three; cvar_values fills the rest
      // with defaults, so every key of the mode still appears.
      if (below(3) == 0) config.game[key] = words[below(words.size())];
    }
    return config;
  }

  std::string key_like() {
    std::string key = keys_[below(keys_.size())];
    // One time in six the first letter is upper-cased, giving a near-miss name that must never
    // count as the key.
    if (below(6) == 0) key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
    return key;
  }

 private:
  // Seeded once in the constructor; every random choice of the object draws from it in call order.
  std::mt19937 rng_;
  // Every setting key in all_settings order, shared by config() and key_like().
  std::vector<std::string> keys_;
};

// Each round checks four properties: the output is empty or ends in LF, each key's first matching
// line reads exactly "key = value", the count of matching lines is kept (or becomes 1 when there
// was none), and merging the output again changes nothing.
TEST(MergeCvarText, RandomTextsKeepEveryKeyOnceAndMergeToAFixedPoint) {
  // A fixed seed makes the 1000 rounds the same on every run.
  Soup soup(20240607);
  for (int round = 0; round < 1000; ++round) {
    const Config config = soup.config();
    const CvarValues values = cvar_values(config);
    std::string text;
    switch (round % 3) {
      case 0:
        text = soup.random_bytes();
        break;
      case 1:
        text = soup.tokens();
        break;
      default:
        // Starting from merged text means most keys already have lines, and the mutation then
        // damages some of them.
        text = soup.mutated(merge_cvar_text(soup.tokens(), values));
    }
    // The trace prints the round and the escaped input text, so a failure shows the exact bytes to
    // reproduce.
    SCOPED_TRACE(::testing::Message()
                 << "round " << round << " text " << ::testing::PrintToString(text));

    const std::string out = merge_cvar_text(text, values);
    ASSERT_TRUE(out.empty() || out.back() == '\n');
    const std::vector<std::string_view> old_lines = lines_of(text);
    const std::vector<std::string_view> new_lines = lines_of(out);
    for (const auto& [key, value] : values) {
      // Counted on the old text with the same splitting rule as the output.
      const auto count_in = std::count_if(old_lines.begin(), old_lines.end(),
                                          [&](std::string_view l) { return is_line_of(l, key); });
      const auto first = std::find_if(new_lines.begin(), new_lines.end(),
                                      [&](std::string_view l) { return is_line_of(l, key); });
      ASSERT_NE(first, new_lines.end()) << key;
      ASSERT_EQ(*first, key + " = " + value);
      // Later lines of the key are carried over, none is added or lost.
      ASSERT_EQ(std::count_if(new_lines.begin(), new_lines.end(),
                              [&](std::string_view l) { return is_line_of(l, key); }),
                std::max<std::ptrdiff_t>(count_in, 1))
          << key;
    }
    // Merging the output a second time must return it byte for byte.
    ASSERT_EQ(merge_cvar_text(out, values), out);
  }
}

}  // namespace
}  // namespace kzm4
