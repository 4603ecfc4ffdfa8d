// A group of settings as a two-column grid with an Advanced fold; each row's editor follows its
// kind: checkbox, text field, combo box or key-binding row.
#include <algorithm>

#include "kzm4/gui/launcher_app.h"
#include "kzm4/keys.h"

namespace kzm4::gui {

namespace {

constexpr float COLUMN_GAP = 18;
constexpr float ROW_GAP = 9;
constexpr float ADVANCED_GAP = 10;
constexpr float TEXT_FIELD_WIDTH = 90;
constexpr float COMBO_WIDTH = 210;
constexpr float CAPTURE_MIN_WIDTH = 90;

// Returns the index of the choice whose value equals the stored text. An unknown or empty stored
// value shows the first choice, but the stored text itself is left alone until the user picks an
// entry.
std::size_t shown_choice(const Setting& setting, std::string_view stored) {
  for (std::size_t i = 0; i < setting.choices.size(); ++i) {
    if (setting.choices[i].value == stored) return i;
  }
  return 0;
}

}  // namespace

void settings_section(LauncherApp& app, Ui& ui, std::string_view section_id,
                      std::vector<Setting> rows) {
  // Each row is appended to its side in turn, so ordinary and advanced rows each keep their
  // relative order.
  auto [ordinary, advanced] = split_advanced(std::move(rows));
  settings_grid(app, ui, section_id, ordinary);
  // A section with no advanced rows shows no Advanced fold at all.
  if (advanced.empty()) return;
  ui.space(ADVANCED_GAP);
  // The fold's id comes from the section id: "display" gives "display_adv", so folds of different
  // sections never share an id.
  std::string id = std::string(section_id) + "_adv";
  ui.collapsing("Advanced", id, [&] { advanced_grid(app, ui, section_id, advanced); });
}

std::pair<std::vector<Setting>, std::vector<Setting>> split_advanced(std::vector<Setting> rows) {
  std::pair<std::vector<Setting>, std::vector<Setting>> split;
  for (Setting& row : rows) (row.advanced ? split.second : split.first).push_back(std::move(row));
  return split;
}

void settings_grid(LauncherApp& app, Ui& ui, std::string_view grid_id,
                   std::span<const Setting> rows) {
  ui.grid(grid_id, COLUMN_GAP, ROW_GAP, [&] { grid_rows(app, ui, rows); });
}

void advanced_grid(LauncherApp& app, Ui& ui, std::string_view section_id,
                   std::span<const Setting> rows) {
  // Gives the advanced grid its own id, such as "graphics_adv_grid", apart from the ordinary
  // grid's "graphics".
  settings_grid(app, ui, std::string(section_id) + "_adv_grid", rows);
}

void grid_rows(LauncherApp& app, Ui& ui, std::span<const Setting> rows) {
  for (const Setting& row : rows) setting_row(app, ui, row);
}

void setting_row(LauncherApp& app, Ui& ui, const Setting& setting) {
  // Rows with equal labels or values keep their widgets apart by the setting's key.
  ui.push_id(setting.key);
  ui.grid_cell(0);
  ui.label(setting.label);
  ui.hover_text(setting.help);
  ui.grid_cell(1);
  if (setting.kind == SettingKind::Key) {
    // A copy of the current value is taken, so the default comparison and the owner lookup in
    // key_binding_row still use the value from before a reset that rewrites the map during this
    // frame.
    std::string value(current_value(app.config, setting));
    key_binding_row(app.config, app.capturing, setting, value, ui);
  } else {
    // Other kinds edit the map entry in place. A key missing from the map is first filled with its
    // default, so every widget has a string to bind to and the map then holds that default.
    auto [it, inserted] =
        app.config.game.try_emplace(std::string(setting.key), setting.default_value);
    std::string& stored = it->second;
    if (!setting.choices.empty()) {
      // This branch runs only when choices is non-empty, so the index returned here is always
      // valid.
      std::size_t shown = shown_choice(setting, stored);
      ui.combo(setting.key, setting.choices[shown].label, COMBO_WIDTH, [&] {
        if (choice_entries(setting, shown, ui)) {
          // choice_entries has already moved shown to the clicked index, so this stores that
          // choice's value.
          stored = std::string(setting.choices[shown].value);
        }
      });
      ui.hover_text(setting.help);
    } else if (setting.kind == SettingKind::Bool) {
      // Any text other than exactly "true", such as "True" or "1", shows as unchecked. A toggle
      // writes back one of the two strings "true" or "false".
      bool checked = stored == "true";
      if (ui.checkbox(setting.key, checked)) stored = checked ? "true" : "false";
      ui.hover_text(setting.help);
    } else {
      ui.text_field(setting.key, stored, TEXT_FIELD_WIDTH);
      ui.hover_text(setting.help);
    }
  }
  ui.pop_id();
}

void key_binding_row(Config& config, std::optional<std::string_view>& capturing,
                     const Setting& setting, const std::string& value, Ui& ui) {
  ui.horizontal(false, [&] {
    // Only one row waits at a time: capturing holds the key of the setting that capture_key will
    // fill from the next fresh key press.
    const bool waiting = capturing == setting.key;
    bool clicked = ui.button(waiting ? "..." : value, "capture",
                             {.min_width = CAPTURE_MIN_WIDTH, .selected = waiting});
    ui.hover_text(std::string(setting.help) +
                  "\n\nClick, then press the new key (Escape cancels).");
    // A second click on the waiting row cancels the capture. A click on another row moves the
    // capture to that row.
    if (clicked) {
      if (waiting) {
        capturing.reset();
      } else {
        capturing = setting.key;
      }
    }
    const bool differs = value != setting.default_value;
    bool reset = ui.button("\u21BA", "reset", {.enabled = differs});
    if (differs) ui.hover_text("Reset to " + std::string(setting.default_value));
    if (reset) {
      config.game.insert_or_assign(std::string(setting.key), std::string(setting.default_value));
      // Resetting the waiting row also ends its capture, so a pending key press cannot overwrite
      // the default just restored.
      if (capturing == setting.key) capturing.reset();
    }
    if (auto owner = key_owner(config, setting.key, value)) {
      ui.coloured("also used by " + *owner, WARNING_COLOUR);
    }
  });
}

// Draws every choice and marks the shown one. It returns true when any entry was clicked, leaving
// shown at the last clicked index.
bool choice_entries(const Setting& setting, std::size_t& shown, Ui& ui) {
  bool clicked = false;
  for (std::size_t i = 0; i < setting.choices.size(); ++i) {
    if (ui.combo_entry(setting.choices[i].label, i == shown)) {
      shown = i;
      clicked = true;
    }
  }
  return clicked;
}

}  // namespace kzm4::gui
