// The cvar file merge: line ends, carried lines, one line per setting, and a second merge that
// changes nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "kzm4/cvar.h"
#include "kzm4/launch.h"
#include "kzm4/settings.h"

using kzm4::fuzz::check;

namespace {

// The text's lines as the merge sees them: split at line feeds, carriage returns at their ends
// removed, empty ones dropped.
std::vector<std::string> kept_lines(std::string_view text) {
  std::vector<std::string> lines;
  for (;;) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.emplace_back(line);
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

std::string joined_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + '\n';
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<kzm4::Setting> rows = kzm4::all_settings();
  FuzzedDataProvider input(data, size);
  kzm4::Config config;
  config.use_dev = input.ConsumeBool();
  for (int n = input.ConsumeIntegralInRange(0, 6); n > 0; --n) {
    const auto& row = rows[input.ConsumeIntegralInRange<std::size_t>(0, rows.size() - 1)];
    config.game[std::string(row.key)] = input.ConsumeRandomLengthString(24);
  }
  const std::string text = input.ConsumeRemainingBytesAsString();
  const kzm4::CvarValues values = kzm4::cvar_values(config);
  const std::string merged = kzm4::merge_cvar_text(text, values);

  // With nothing to write, the lines are only carried over.
  check(kzm4::merge_cvar_text(text, {}) == joined_lines(kept_lines(text)),
        "a merge without values changes more than the line ends");

  check(merged.empty() || merged.back() == '\n', "the merged text does not end with a line feed");
  bool plain = true;  // values that hold a line break make lines of their own
  for (const auto& [key, value] : values) {
    plain = plain && value.find_first_of("\r\n") == std::string::npos;
  }
  if (!plain) return 0;

  const std::vector<std::string> lines = kept_lines(merged);
  check(joined_lines(lines) == merged, "the merged text has an empty line or a carriage return");
  const std::vector<std::string> old_lines = kept_lines(text);
  const std::set<std::string> carried(old_lines.begin(), old_lines.end());
  std::set<std::string> written;
  for (const auto& [key, value] : values) written.insert(key + " = " + value);
  std::size_t setting_lines = 0;
  for (const std::string& line : lines) {
    const bool is_setting = written.count(line) != 0;
    setting_lines += is_setting;
    check(is_setting || carried.count(line) != 0, "a merged line is neither old nor a setting");
  }
  for (const std::string& line : written) {
    check(merged.starts_with(line + '\n') || merged.find('\n' + line + '\n') != std::string::npos,
          "a setting is missing from the merged text");
  }
  check(setting_lines >= values.size(), "fewer setting lines than settings");
  check(kzm4::merge_cvar_text(merged, values) == merged, "a second merge changes the text");
  return 0;
}
