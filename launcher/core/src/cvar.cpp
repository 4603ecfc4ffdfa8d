// The cvar file: which settings reach the game, their file form, and the line merge.
#include "kzm4/cvar.h"

#include <set>
#include <string>
#include <string_view>

#include "kzm4/text.h"

namespace kzm4 {

CvarValues cvar_values(const Config& config) {
  std::set<std::string_view> debug_keys;
  for (const Setting& row : debug_settings()) debug_keys.insert(row.key);

  CvarValues values;
  for (const Setting& row : all_settings()) {
    // The developer options only mean something to the developer build.
    if (!config.use_dev && debug_keys.count(row.key) != 0) continue;
    values.emplace(std::string(row.key), format_cvar_value(row, current_value(config, row)));
  }
  return values;
}

std::string format_cvar_value(const Setting& setting, std::string_view value) {
  switch (setting.kind) {
    case SettingKind::Text:
    case SettingKind::Key:
      return "\"" + std::string(value) + "\"";
    case SettingKind::Float:
      return format_fixed6(parse_decimal(value).value_or(0.0));
    case SettingKind::Bool:
    case SettingKind::Int:
      break;
  }
  return std::string(value);
}

std::string merge_cvar_text(std::string_view text, const CvarValues& values) {
  CvarValues pending = values;
  std::string out;
  out.reserve(text.size() + 64 * values.size());

  // Every piece counts, also the empty one after a final line feed.
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    std::string_view piece =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    while (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);

    bool rewritten = false;
    if (std::size_t eq = piece.find('='); eq != std::string_view::npos) {
      std::string key(trim(piece.substr(0, eq)));
      auto it = pending.find(key);
      if (it != pending.end() && !trim_start(piece).starts_with('#')) {
        // The first line of a key takes the new value; a trailing comment goes with the old one.
        out += key;
        out += " = ";
        out += it->second;
        out += '\n';
        pending.erase(it);
        rewritten = true;
      }
    }
    if (!rewritten && !piece.empty()) {
      out += piece;
      out += '\n';
    }

    if (end == std::string_view::npos) break;
    start = end + 1;
  }

  for (const auto& [key, value] : pending) {
    out += key;
    out += " = ";
    out += value;
    out += '\n';
  }
  return out;
}

}  // namespace kzm4
