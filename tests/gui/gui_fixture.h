// A launcher on a fresh temp folder, drawn headlessly, with helpers to click and press keys.
#pragma once

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "kzm4/gui/headless.h"
#include "kzm4/gui/launcher_app.h"
#include "test_support.h"

namespace kzm4::gui::test {

using kzm4::test::TempDir;

class GuiFixture : public ::testing::Test {
 protected:
  TempDir dir{"kzm4-gui"};
  Headless h;
  std::unique_ptr<LauncherApp> app;

  // The play build and its data, as detection finds them.
  void make_build() {
    kzm4::test::write_text(dir / "kzm4retail.exe", "exe");
    kzm4::test::write_text(dir / "game/default.xex", "xex");
  }
  void start() {
    // What the launcher detects must come from the test's folder alone.
    EXPECT_TRUE(kzm4::test::nothing_detectable_above(dir));
    app = std::make_unique<LauncherApp>(dir.path());
    app->picker = [](const platform::PickRequest&) { return std::optional<std::string>(); };
    h.step(*app, 3);
  }
  // Every widget there is: a build, a developer executable and a known monitor size.
  void start_with_everything(Size monitor) {
    make_build();
    start();
    app->config.dev_exe = "dev.exe";
    h.frame().set_monitor_size(monitor);
    frames(2);
  }
  void frames(int n = 1) { h.step(*app, n); }
  void click(WidgetKind kind, std::string_view label, int nth = 0) {
    ASSERT_TRUE(h.click(*app, kind, label, nth)) << "no widget " << label;
  }
  void show(Tab tab) {
    app->tab = tab;
    frames(2);
  }
  // A tap of a key: pressed in one frame, released in the next.
  void tap(int glfw_key, char32_t typed = 0) {
    h.key(*key_event_for(glfw_key, true, false), typed);
    frames();
    h.key(*key_event_for(glfw_key, false, false));
    frames();
  }
  const Widget* find(WidgetKind kind, std::string_view label) const { return h.find(kind, label); }
  std::string game(const std::string& key) const {
    auto it = app->config.game.find(key);
    return it == app->config.game.end() ? "<none>" : it->second;
  }
};

}  // namespace kzm4::gui::test
