// Entry point of KZM4Launcher: the launcher window, or "Error: {}" when it cannot be opened.
#include "kzm4/gui/launcher_app.h"
#include "platform/console.h"
#include "platform/error_box.h"

int main() {
  using namespace kzm4::gui;
  WindowOptions options{.inner_size = {640, 600}, .min_inner_size = {520, 420}};
  auto error = run_native("KZM4 launcher", options, [](Frame& creation) -> std::unique_ptr<App> {
    return LauncherApp::create(creation);
  });
  if (!error) return 0;
  std::string text = "Error: " + *error + "\n";
  platform::write_stderr(text);
  platform::show_error_if_unseen("KZM4 launcher", text);
  return 1;
}
