// Setting lines typed as key=value, and the plain-text listing of all settings.
#include "kzm4/console/setting_lines.h"

#include <algorithm>
#include <optional>

#include "kzm4/keys.h"
#include "kzm4/presets.h"
#include "kzm4/text.h"

namespace kzm4::console {

namespace {

// The widths of the key and value columns passed to pad_right.
constexpr std::size_t KEY_WIDTH = 38;
constexpr std::size_t VALUE_WIDTH = 8;
constexpr std::size_t WRAP_WIDTH = 72;
constexpr std::string_view WRAP_INDENT = "      ";

struct Group {
  std::string_view heading;
  std::vector<Setting> (*rows)();
};

// The listing shows the groups in this order. Each group's rows are built anew on every call.
constexpr Group GROUPS[] = {
    {"Display", display_settings},
    {"Graphics", graphics_settings},
    {"Input", input_settings},
    {"Debug (developer build only)", debug_settings},
};

// Every key name in KEY_NAMES order, joined with ", ", for the refusal message of a Key row.
std::string key_names_text() {
  return join_list(std::vector<std::string_view>(KEY_NAMES.begin(), KEY_NAMES.end()));
}

// A value matching a choice shows that choice's label. For a Bool row without a matching choice,
// only "true" shows "on" and anything else shows "off". Other values are shown as they are.
std::string_view shown_text(const Setting& row, std::string_view value) {
  for (const Choice& c : row.choices) {
    if (c.value == value) return c.label;
  }
  if (row.kind == SettingKind::Bool) return value == "true" ? "on" : "off";
  return value;
}

void append_wrapped(std::string& out, std::string_view text) {
  for (const std::string& line : wrap_text(text)) {
    out += line;
    out += '\n';
  }
}

}  // namespace

// An empty list gives an empty string, and {"a", "b"} gives "a, b".
std::string join_list(const std::vector<std::string_view>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += ", ";
    text += items[i];
  }
  return text;
}

std::vector<std::string_view> choice_values(const std::vector<Choice>& choices) {
  std::vector<std::string_view> values;
  values.reserve(choices.size());
  for (const Choice& c : choices) values.push_back(c.value);
  return values;
}

// Both sides of the first '=' are trimmed. The rules run in order: the choice list, then Bool
// without choices, then Key. A Key row with choices must pass both. Any refusal returns before the
// Config is touched.
bool apply_setting_line(Config& config, std::string_view line, platform::ConsoleStreams& io) {
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  std::string_view key = trim(line.substr(0, eq));
  std::string_view value = trim(line.substr(eq + 1));

  // The rows are a fresh local list, so the found row is only valid inside this call.
  std::vector<Setting> rows = all_settings();
  auto row = std::find_if(rows.begin(), rows.end(), [&](const Setting& s) { return s.key == key; });
  if (row == rows.end()) return false;

  if (!row->choices.empty()) {
    bool allowed = std::any_of(row->choices.begin(), row->choices.end(),
                               [&](const Choice& c) { return c.value == value; });
    if (!allowed) {
      io.write_err(std::string(key) + ": expected one of " +
                   join_list(choice_values(row->choices)) + "\n");
      return false;
    }
  }
  // The Bool rule is skipped when choices exist, because the choice check above has already
  // decided.
  if (row->kind == SettingKind::Bool && row->choices.empty() && value != "true" &&
      value != "false") {
    io.write_err(std::string(key) + ": expected true or false\n");
    return false;
  }
  if (row->kind == SettingKind::Key &&
      std::find(KEY_NAMES.begin(), KEY_NAMES.end(), value) == KEY_NAMES.end()) {
    io.write_err(std::string(key) + ": expected a key name, one of " + key_names_text() + "\n");
    return false;
  }
  // An existing entry is replaced. The key stored is the trimmed key, which equals the row's key.
  config.game.insert_or_assign(std::string(key), std::string(value));
  return true;
}

std::string settings_listing(const Config& config, bool with_help) {
  std::string out;
  for (const Group& group : GROUPS) {
    out += '\n';
    out += group.heading;
    if (group.heading == "Graphics") {
      out += "  [preset: ";
      // Shows the name of the preset whose values the Config currently matches, else "Custom".
      out += matching_preset(config).value_or("Custom");
      out += ']';
    }
    out += '\n';
    for (const Setting& row : group.rows()) {
      // A setting with no entry in the game map shows its default value.
      std::string_view value = current_value(config, row);
      out += "  ";
      out += pad_right(row.key, KEY_WIDTH);
      out += ' ';
      out += pad_right(value, VALUE_WIDTH);
      out += ' ';
      out += shown_text(row, value);
      if (row.advanced) out += " [advanced]";
      out += '\n';
      // With help, each row is followed by its wrapped help text, a choices line when it has
      // choices, and a blank line.
      if (!with_help) continue;
      append_wrapped(out, row.help);
      if (!row.choices.empty()) {
        append_wrapped(out, "choices: " + join_list(choice_values(row.choices)));
      }
      out += '\n';
    }
  }
  return out;
}

void print_settings(const Config& config, bool with_help, platform::ConsoleStreams& io) {
  io.write_out(settings_listing(config, with_help));
}

// A greedy wrap: words are packed onto a line until the next one would pass 72 code points. Empty
// or whitespace-only text gives no lines.
std::vector<std::string> wrap_text(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  std::size_t current_width = 0;
  auto emit = [&] {
    lines.push_back(std::string(WRAP_INDENT) + current);
    current.clear();
    current_width = 0;
  };
  for (std::string_view word : split_words(text)) {
    std::size_t width = code_point_count(word);
    if (!current.empty() && current_width + 1 + width > WRAP_WIDTH) emit();
    if (!current.empty()) {
      current += ' ';
      ++current_width;
    }
    current += word;
    current_width += width;
  }
  // The last partly filled line is emitted here, since the loop only emits when a word overflows.
  if (!current.empty()) emit();
  return lines;
}

}  // namespace kzm4::console
