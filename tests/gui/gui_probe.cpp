// Where a widget of the launcher window lies: the launcher of this program's own folder laid
// out headlessly, as the real window lays it out, so that an end-to-end run knows where to click.
// Usage: gui_probe TAB STATUS KIND LABEL; prints "x y" (the middle of the widget, in points).
#include <cstdio>
#include <string>
#include <string_view>

#include "kzm4/gui/headless.h"
#include "kzm4/gui/launcher_app.h"
#include "platform/console.h"
#include "platform/entry.h"
#include "platform/env.h"

int program_main(std::vector<std::string> argv) {
  using namespace kzm4::gui;
  const std::vector<std::string> args = platform::arguments_after_name(std::move(argv));
  if (args.size() != 4) {
    platform::write_stderr("usage: gui_probe TAB STATUS KIND LABEL\n");
    return 2;
  }
  Headless h;
  LauncherApp app(platform::program_folder());
  const std::string_view tabs[] = {"Display", "Graphics", "Input", "Debug", "Paths"};
  for (int i = 0; i < 5; ++i) {
    if (args[0] == tabs[i]) app.tab = static_cast<Tab>(i);
  }
  app.status = args[1];
  const WidgetKind kind = args[2] == "button"       ? WidgetKind::Button
                          : args[2] == "selectable" ? WidgetKind::Selectable
                          : args[2] == "field"      ? WidgetKind::TextField
                          : args[2] == "combo"      ? WidgetKind::Combo
                          : args[2] == "heading"    ? WidgetKind::Heading
                                                    : WidgetKind::Label;
  h.step(app, 4);
  const Widget* w = h.find(kind, args[3]);
  if (w == nullptr) {
    platform::write_stderr("gui_probe: no such widget\n");
    return 1;
  }
  char out[64];
  std::snprintf(out, sizeof out, "%d %d\n", static_cast<int>((w->rect.x0 + w->rect.x1) / 2),
                static_cast<int>((w->rect.y0 + w->rect.y1) / 2));
  platform::write_stdout(out);
  return 0;
}
