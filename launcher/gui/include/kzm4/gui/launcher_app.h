// The windowed launcher: its application object and the panels that draw it every frame.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kzm4/config.h"
#include "kzm4/gui/frame.h"
#include "kzm4/gui/ui.h"
#include "kzm4/settings.h"
#include "platform/picker.h"

namespace kzm4::gui {

enum class Tab : std::uint8_t { Display, Graphics, Input, Debug, Paths };

enum class PathField : std::uint8_t { LeanExe, DataRoot, DevExe };

// The native picker, or a test's stand-in for it.
using Picker = std::function<std::optional<std::string>(const platform::PickRequest&)>;

class LauncherApp : public App {
 public:
  // The program folder as `base_dir` and the configuration that prepare_config gives for it.
  static std::unique_ptr<LauncherApp> create(Frame& creation);
  explicit LauncherApp(std::string base_dir);

  void update(Frame& frame) override;
  void on_exit() override;

  std::string base_dir;
  Config config;
  std::string status;
  std::optional<std::string_view> capturing;  // a Setting::key of the schema
  std::optional<Size> monitor_size;
  Tab tab = Tab::Display;

  Picker picker = platform::pick_path;

 private:
  // A launcher.json that existed but did not load is kept on close until the user changes
  // something: the defaults must not silently replace a file with one typo in it.
  bool file_rejected_ = false;
  Config prepared_;
};

std::optional<Size> monitor_size_query(Frame& frame);
void consume_key(Frame& frame, const KeyEvent& key);
// The key capture of one frame while `capturing` holds a key.
void capture_key(LauncherApp& app, Frame& frame);
// The key name for a pressed key: the named-key table, else the frame's name when it is one
// of KEY_NAMES; none for a key that cannot be bound (Escape among them).
std::optional<std::string_view> bindable_key_name(const KeyEvent& key);

// Header, tab bar and footer.
void header_panel(Ui& ui, bool ready, const Config& config, Tab& tab);
void tab_bar(Ui& ui, Tab& tab, bool has_dev_exe);
void footer_panel(Ui& ui, bool ready, std::string_view base_dir, Config& config,
                  std::string& status);
void action_buttons(Ui& ui, bool ready, std::string_view base_dir, Config& config,
                    std::string& status);
void central_panel(Ui& ui, LauncherApp& app);

// Tab contents.
void tab_contents(LauncherApp& app, Ui& ui);
void match_display_button(float width, float height, std::map<std::string, std::string>& game,
                          std::string& status, std::string_view ratio, Ui& ui);
void preset_row(std::optional<std::string_view> matching, Config& config, std::string& status,
                Ui& ui);

// Settings sections and rows.
void settings_section(LauncherApp& app, Ui& ui, std::string_view section_id,
                      std::vector<Setting> rows);
std::pair<std::vector<Setting>, std::vector<Setting>> split_advanced(std::vector<Setting> rows);
void settings_grid(LauncherApp& app, Ui& ui, std::string_view grid_id,
                   std::span<const Setting> rows);
void advanced_grid(LauncherApp& app, Ui& ui, std::string_view section_id,
                   std::span<const Setting> rows);
void grid_rows(LauncherApp& app, Ui& ui, std::span<const Setting> rows);
void setting_row(LauncherApp& app, Ui& ui, const Setting& setting);
void key_binding_row(Config& config, std::optional<std::string_view>& capturing,
                     const Setting& setting, const std::string& value, Ui& ui);
// True when an entry was clicked; `shown` is then its index.
bool choice_entries(const Setting& setting, std::size_t& shown, Ui& ui);

// Path fields and pickers.
void path_row(LauncherApp& app, Ui& ui, std::string_view label, bool folder, PathField which);
void path_field(LauncherApp& app, Ui& ui, bool folder, PathField which);
// The folder a picker for `path_text` opens in; empty for the picker's own default.
std::string picker_start_folder(std::string_view path_text, std::string_view base_dir);

}  // namespace kzm4::gui
