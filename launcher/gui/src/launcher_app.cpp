// The launcher's application object: start-up, the per-frame order, the key capture, the close.
#include "kzm4/gui/launcher_app.h"

#include <algorithm>

#include "kzm4/detect.h"
#include "kzm4/keys.h"
#include "platform/env.h"

namespace kzm4::gui {

std::unique_ptr<LauncherApp> LauncherApp::create(Frame& creation) {
  auto app = std::make_unique<LauncherApp>(platform::program_folder());
  // The paths may need glyphs of a system font; the first frame then has them already.
  for (const std::string* path :
       {&app->config.lean_exe, &app->config.dev_exe, &app->config.data_root}) {
    creation.want_glyphs(*path);
  }
  return app;
}

LauncherApp::LauncherApp(std::string folder) : base_dir(std::move(folder)) {
  // One read: what the close compares with is what was loaded.
  LoadedConfig loaded = read_config(base_dir);
  file_rejected_ = loaded.rejected;
  config = prepare_loaded_config(base_dir, std::move(loaded.config));
  prepared_ = config;
}

std::optional<Size> monitor_size_query(Frame& frame) { return frame.monitor_size(); }

void consume_key(Frame& frame, const KeyEvent&) {
  // The toolkit keeps no events of its own: removing the key means clearing the frame's input.
  frame.consume_key();
}

std::optional<std::string_view> bindable_key_name(const KeyEvent& key) {
  if (key.key == Key::Escape) return std::nullopt;
  // The frame names each key that a setting can hold as KEY_NAMES does, all but this one.
  if (key.key == Key::Equals) return "Plus";
  auto it = std::find(KEY_NAMES.begin(), KEY_NAMES.end(), key.name);
  if (it == KEY_NAMES.end()) return std::nullopt;
  return *it;
}

void capture_key(LauncherApp& app, Frame& frame) {
  const auto& events = frame.key_events();
  auto press = std::find_if(events.begin(), events.end(),
                            [](const KeyEvent& e) { return e.pressed && !e.repeat; });
  if (press == events.end()) return;
  KeyEvent key = *press;
  consume_key(frame, key);
  if (key.key == Key::Escape) {
    app.capturing.reset();
    return;
  }
  auto name = bindable_key_name(key);
  if (!name) {
    app.status = key.name + " cannot be bound; press another key.";
    return;
  }
  app.config.game.insert_or_assign(std::string(*app.capturing), std::string(*name));
  app.capturing.reset();
}

void LauncherApp::update(Frame& frame) {
  if (!monitor_size) monitor_size = monitor_size_query(frame);
  if (capturing) capture_key(*this, frame);
  const bool ready = has_build(config);
  Ui& ui = frame.ui();
  ui.top_panel("##top", [&] { header_panel(ui, ready, config, tab); });
  ui.bottom_panel("##bottom", [&] { footer_panel(ui, ready, base_dir, config, status); });
  ui.central_panel([&] { central_panel(ui, *this); });
}

void LauncherApp::on_exit() {
  if (file_rejected_ && config == prepared_) return;
  save_config(base_dir, config);
}

}  // namespace kzm4::gui
