// The console's setting lines and word wrap: what a line may change, what it may say, and how
// any text wraps.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "buffer_streams.h"
#include "fuzz_check.h"
#include "kzm4/console/setting_lines.h"
#include "kzm4/keys.h"
#include "kzm4/settings.h"
#include "kzm4/text.h"

using kzm4::fuzz::check;

namespace {

constexpr std::size_t WIDTH = 72;
constexpr std::string_view INDENT = "      ";

// An independent model of what a row accepts. A choice list decides alone, so a Bool or Key row
// with choices is judged only by its choices. Bool rows without choices take exactly "true" or
// "false", and Key rows take only a name in KEY_NAMES. Any other row without choices accepts every
// value, even an empty one.
bool value_allowed(const kzm4::Setting& row, std::string_view value) {
  if (!row.choices.empty()) {
    return std::any_of(row.choices.begin(), row.choices.end(),
                       [&](const kzm4::Choice& c) { return c.value == value; });
  }
  if (row.kind == kzm4::SettingKind::Bool) return value == "true" || value == "false";
  if (row.kind == kzm4::SettingKind::Key) {
    return std::find(kzm4::KEY_NAMES.begin(), kzm4::KEY_NAMES.end(), value) !=
           kzm4::KEY_NAMES.end();
  }
  return true;
}

void check_setting_line(std::string_view line) {
  // The schema is fixed, so the rows are built once per process and reused for every input.
  static const std::vector<kzm4::Setting> rows = kzm4::all_settings();
  kzm4::Config config;
  // The Config starts with one ordinary entry and one entry naming no setting, so the equality
  // checks below catch a line that rewrites or drops entries it does not name.
  config.game = {{"fullscreen", "true"}, {"no_such_setting", "x"}};
  const kzm4::Config before = config;
  kzm4::test::BufferStreams io;
  const bool stored = kzm4::console::apply_setting_line(config, line, io);

  // The split is at the first '=', so "a=b=c" gives key "a" and value "b=c", just as
  // apply_setting_line splits it.
  const std::size_t eq = line.find('=');
  const kzm4::Setting* row = nullptr;
  std::string_view value;
  if (eq != std::string_view::npos) {
    const std::string_view key = kzm4::trim(line.substr(0, eq));
    value = kzm4::trim(line.substr(eq + 1));
    for (const kzm4::Setting& r : rows) {
      if (r.key == key) {
        row = &r;
        break;
      }
    }
  }
  // No line writes to standard output, whether it is stored or refused.
  check(io.out().empty(), "a setting line wrote to standard output");
  check(stored == (row != nullptr && value_allowed(*row, value)),
        "a setting line was stored or refused against its row's rules");
  if (stored) {
    kzm4::Config expected = before;
    // Only the named entry may change, and it holds the trimmed value. For example, "  k =  v "
    // stores "v" under "k".
    expected.game[std::string(row->key)] = std::string(value);
    check(config == expected, "a stored line changed something else than its setting");
    check(io.writes().empty(), "a stored line wrote a message");
  } else {
    check(config == before, "a refused line changed the Config");
    // Only a refused value of a real setting is explained, in one message.
    check(io.writes().size() == (row != nullptr ? 1u : 0u),
          "a refused line wrote other than one message for a refused value");
  }
  (void)kzm4::console::settings_listing(config, true);
}

// Checks what a greedy wrap must keep: the indent, no empty lines, the width limit, single spaces,
// breaks made only when needed, and every word kept in order.
void check_wrap(std::string_view text) {
  const std::vector<std::string> lines = kzm4::console::wrap_text(text);
  std::vector<std::string_view> words_out;
  std::vector<std::size_t> widths;
  for (const std::string& line : lines) {
    check(line.starts_with(INDENT), "a wrapped line lacks its indent");
    const std::string_view body = std::string_view(line).substr(INDENT.size());
    const std::vector<std::string_view> words = kzm4::split_words(body);
    check(!words.empty(), "a wrapped line is empty");
    const std::size_t width = kzm4::code_point_count(body);
    // A line may pass 72 code points only when it holds a single word. Such a word is longer than
    // the width and is never split.
    check(width <= WIDTH || words.size() == 1, "a wrapped line is too wide");
    // One space between words and none at the ends.
    std::string rebuilt;
    for (std::string_view w : words) rebuilt += (rebuilt.empty() ? "" : " ") + std::string(w);
    check(rebuilt == body, "a wrapped line holds other spacing than single spaces");
    if (!widths.empty()) {
      check(widths.back() + 1 + kzm4::code_point_count(words.front()) > WIDTH,
            "a word went to the next line although it fitted");
    }
    widths.push_back(width);
    words_out.insert(words_out.end(), words.begin(), words.end());
  }
  // Joining every line's words must give back the input's own words, so nothing is lost, added or
  // reordered.
  check(words_out == kzm4::split_words(text), "wrapping lost, added or reordered words");
}

}  // namespace

// The same bytes feed both properties, and the bytes need not be valid UTF-8.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_setting_line(text);
  check_wrap(text);
  return 0;
}
