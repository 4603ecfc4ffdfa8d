// The body of each tab: its settings section and what is particular to it (the display button,
// the preset row, the notes, the paths with re-detection and the build choice).
#include <cstdint>
#include <string>

#include "kzm4/detect.h"
#include "kzm4/gui/launcher_app.h"
#include "kzm4/presets.h"

namespace kzm4::gui {

namespace {

// Cut to a whole number, as the button's text shows it.
std::string whole(float value) { return std::to_string(static_cast<long long>(value)); }

void display_tab(LauncherApp& app, Ui& ui) {
  settings_section(app, ui, "display", display_settings());
  // The update retries the monitor query each frame until it gets a size. Until then, or when
  // aspect_ratio_text has no text for the size, the tab shows only its settings.
  if (!app.monitor_size) return;
  auto [width, height] = *app.monitor_size;
  auto ratio = aspect_ratio_text(width, height);
  if (!ratio) return;
  ui.space(10);
  ui.horizontal(
      true, [&] { match_display_button(width, height, app.config.game, app.status, *ratio, ui); });
}

void graphics_tab(LauncherApp& app, Ui& ui) {
  // Computed before the row is drawn, so a preset applied by a click this frame shows as selected
  // from the next frame on.
  std::optional<std::string_view> matching = matching_preset(app.config);
  ui.horizontal(true, [&] { preset_row(matching, app.config, app.status, ui); });
  ui.space(10);
  settings_section(app, ui, "graphics", graphics_settings());
  ui.space(8);
  ui.dimmed(
      "Internal resolution and the per-axis render scales only take effect after the game is "
      "restarted.");
}

void debug_tab(LauncherApp& app, Ui& ui) {
  // The hint appears only while the play build is chosen; the settings themselves are always
  // editable.
  if (!app.config.use_dev) {
    ui.dimmed("These only take effect with the Developer build selected on the Paths tab.");
    ui.space(8);
  }
  settings_section(app, ui, "debug", debug_settings());
}

void paths_tab(LauncherApp& app, Ui& ui) {
  path_row(app, ui, "Game executable", false, PathField::LeanExe);
  ui.space(6);
  path_row(app, ui, "Game data folder (holds default.xex and the .afs files)", true,
           PathField::DataRoot);
  // The developer path field and the build choice exist only while dev_exe is non-empty. Clearing
  // that field hides them from the next frame on.
  if (!app.config.dev_exe.empty()) {
    ui.space(12);
    ui.separator();
    ui.label("A developer build was also found:");
    path_row(app, ui, "Developer executable", false, PathField::DevExe);
    if (ui.radio("Play build (recommended)", !app.config.use_dev)) app.config.use_dev = false;
    if (ui.radio("Developer build (diagnostics)", app.config.use_dev)) app.config.use_dev = true;
  }
  ui.space(12);
  if (ui.button("Re-detect")) {
    DetectedPaths detected = detect_paths(app.base_dir);
    // apply_detected_paths reports whether anything changed, and the status text tells the two
    // outcomes apart.
    bool changed = apply_detected_paths(app.config, std::move(detected));
    app.status = changed ? "Missing paths re-detected." : "All paths are valid; nothing changed.";
  }
}

}  // namespace

void tab_contents(LauncherApp& app, Ui& ui) {
  ui.space(4);
  switch (app.tab) {
    case Tab::Display:
      display_tab(app, ui);
      break;
    case Tab::Graphics:
      graphics_tab(app, ui);
      break;
    case Tab::Input:
      // The Input tab has nothing beyond its settings section.
      settings_section(app, ui, "input", input_settings());
      break;
    case Tab::Debug:
      debug_tab(app, ui);
      break;
    case Tab::Paths:
      paths_tab(app, ui);
      break;
  }
  ui.space(4);
}

void match_display_button(float width, float height, std::map<std::string, std::string>& game,
                          std::string& status, std::string_view ratio, Ui& ui) {
  // whole truncates toward zero: a 2560-pixel monitor at content scale 1.5 is 1706.67 points and
  // reads 1706. The ratio written comes from the unrounded size.
  std::string text = "Match my display (" + whole(width) + " x " + whole(height) + ")";
  bool clicked = ui.button(text, "match_display", {});
  ui.hover_text(
      "Writes this display's exact aspect ratio, instead of relying on the window being measured "
      "correctly, and turns the 16:9 letterbox off.");
  if (!clicked) return;
  // Both writes go only to the in-memory map. Saving is left to the Save button or to the exit.
  game.insert_or_assign("aspect_ratio", std::string(ratio));
  game.insert_or_assign("present_letterbox", "false");
  status = "Aspect ratio set to " + std::string(ratio) + " and letterbox turned off.";
}

void preset_row(std::optional<std::string_view> matching, Config& config, std::string& status,
                Ui& ui) {
  ui.label("Preset");
  for (const Preset& preset : PRESETS) {
    // An empty matching equals no preset name, so no preset is selected while the settings are
    // custom.
    bool selected = matching == preset.name;
    bool clicked = ui.selectable(preset.name, selected);
    ui.hover_text(preset.description);
    // Clicking the preset that already matches does nothing, so the config and status stay
    // untouched.
    if (clicked && !selected) {
      apply_preset(config, preset.name);
      status = std::string(preset.name) + " preset applied.";
    }
  }
  // The click result is not used: Custom only shows whether any preset matches, being selected
  // exactly when none does.
  ui.selectable("Custom", !matching, false);
  ui.hover_text("Shown automatically once your graphics settings do not match a preset.", true);
}

}  // namespace kzm4::gui
