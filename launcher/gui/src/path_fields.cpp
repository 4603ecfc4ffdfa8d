// The path rows of the Paths tab: a text field with a "Browse..." button that opens the native
// file or folder picker in the folder of the current path.
#include "kzm4/gui/launcher_app.h"
#include "kzm4/text.h"
#include "platform/path.h"

namespace kzm4::gui {

namespace {

constexpr float PATH_FIELD_WIDTH = 360;

std::string& path_text(Config& config, PathField which) {
  switch (which) {
    case PathField::LeanExe:
      return config.lean_exe;
    case PathField::DataRoot:
      return config.data_root;
    case PathField::DevExe:
      break;
  }
  return config.dev_exe;
}

std::string_view field_id(PathField which) {
  switch (which) {
    case PathField::LeanExe:
      return "lean_exe";
    case PathField::DataRoot:
      return "data_root";
    case PathField::DevExe:
      break;
  }
  return "dev_exe";
}

}  // namespace

std::string picker_start_folder(std::string_view path_text, std::string_view base_dir) {
  std::string_view start = path_text.empty() ? base_dir : path_text;
  return platform::path_parent(start).value_or(std::string(base_dir));
}

void path_row(LauncherApp& app, Ui& ui, std::string_view label, bool folder, PathField which) {
  ui.label(label);
  ui.horizontal(false, [&] { path_field(app, ui, folder, which); });
}

void path_field(LauncherApp& app, Ui& ui, bool folder, PathField which) {
  std::string& text = path_text(app.config, which);
  ui.text_field(field_id(which), text, PATH_FIELD_WIDTH);
  std::string browse_id = std::string("browse_") + std::string(field_id(which));
  if (!ui.button("Browse...", browse_id, {})) return;
  platform::PickRequest request;
  request.folder = folder;
  if (!folder) {
    request.filter_name = "Game executable";
    request.extensions = {"exe"};
  }
  request.start_folder = picker_start_folder(text, app.base_dir);
  std::optional<std::string> picked;
  ui.frame().run_blocking([&] { picked = app.picker(request); });
  // launcher.json must stay UTF-8; a name that is not text keeps its place as U+FFFD.
  if (!picked) return;
  text = to_valid_utf8(*picked);
  ui.frame().want_glyphs(text);
}

}  // namespace kzm4::gui
