// The window's header with the build status and tab bar, the footer's buttons and status line,
// and the scrolling central panel.
#include <array>

#include "kzm4/detect.h"
#include "kzm4/gui/launcher_app.h"
#include "kzm4/launch.h"
#include "kzm4/settings.h"
#include "platform/path.h"

namespace kzm4::gui {

namespace {

struct TabLabel {
  std::string_view label;
  Tab tab;
};

// The tab bar shows these in this order; tab_bar skips the Debug entry while no developer
// executable path is set.
constexpr std::array<TabLabel, 5> TABS = {{
    {"Display", Tab::Display},
    {"Graphics", Tab::Graphics},
    {"Input", Tab::Input},
    {"Debug", Tab::Debug},
    {"Paths", Tab::Paths},
}};

}  // namespace

void header_panel(Ui& ui, bool ready, const Config& config, Tab& tab) {
  ui.space(6);
  ui.heading("Kazmora 4");
  if (ready) {
    // Only the executable's file name is shown. When path_file_name yields nothing, the whole path
    // stands in, and the full path appears on hover.
    std::string name = platform::path_file_name(config.lean_exe).value_or(config.lean_exe);
    ui.dimmed("Ready - " + name);
    ui.hover_text(config.lean_exe);
  } else {
    ui.coloured("No build here yet. Run compiler.exe with your own USA / Europe Rev 1 ISO first.",
                WARNING_COLOUR);
  }
  ui.space(8);
  // The Debug tab is offered only while config.dev_exe is non-empty.
  ui.horizontal(false, [&] { tab_bar(ui, tab, !config.dev_exe.empty()); });
  ui.space(6);
}

void tab_bar(Ui& ui, Tab& tab, bool has_dev_exe) {
  for (const TabLabel& t : TABS) {
    if (t.tab == Tab::Debug && !has_dev_exe) continue;
    bool selected = tab == t.tab;
    // Clicking the tab already shown changes nothing. Another tab becomes current at once, so the
    // central panel, drawn after this header in the same update, already shows it.
    if (ui.selectable(t.label, selected) && !selected) tab = t.tab;
  }
}

void footer_panel(Ui& ui, bool ready, std::string_view base_dir, Config& config,
                  std::string& status) {
  ui.space(8);
  ui.horizontal(false, [&] { action_buttons(ui, ready, base_dir, config, status); });
  // The status line takes no room until some action has written a message.
  if (!status.empty()) {
    ui.space(2);
    ui.label(status);
  }
  ui.space(8);
}

void action_buttons(Ui& ui, bool ready, std::string_view base_dir, Config& config,
                    std::string& status) {
  // Disabled until a build was found; the text of the launch result replaces the status.
  if (ui.button("Launch", "launch", {.enabled = ready, .strong = true})) {
    status = launch_game(base_dir, config).text;
  }
  if (ui.button("Save")) {
    // Told apart from a successful save, unlike the silent saves around a launch.
    if (auto error = try_save_config(base_dir, config)) {
      status = "Could not save settings: " + error->text;
    } else {
      status = "Settings saved.";
    }
  }
  if (ui.button("Reset to defaults")) {
    // Only the game settings return to their defaults. Paths and the build choice stay as they
    // are, and nothing is written to disk here.
    for (const Setting& row : all_settings()) {
      config.game.insert_or_assign(std::string(row.key), std::string(row.default_value));
    }
    status = "Defaults restored (not saved yet).";
  }
}

void central_panel(Ui& ui, LauncherApp& app) {
  ui.vertical_scroll([&] { tab_contents(app, ui); });
}

}  // namespace kzm4::gui
