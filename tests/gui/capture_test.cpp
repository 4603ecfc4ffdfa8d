// The key capture of a key-binding row: which keys bind under which name, which are refused,
// and that a captured key reaches no widget.
#include <imgui.h>

#include <algorithm>

#include "gui_fixture.h"
#include "kzm4/keys.h"
#include "kzm4/presets.h"

namespace kzm4::gui::test {
namespace {

class CaptureTest : public GuiFixture {
 protected:
  void SetUp() override {
    start();
    app->config.dev_exe = "dev.exe";
    show(Tab::Debug);
  }
  // Starts the capture of the "Debug tab key" row (F5 by default).
  void begin_capture() {
    click(WidgetKind::Button, game("bind_kzm4_debug"));
    ASSERT_EQ(app->capturing, std::optional<std::string_view>("bind_kzm4_debug"));
  }
};

TEST_F(CaptureTest, KeysBindUnderTheirNames) {
  struct Case {
    int key;
    const char* stored;
  };
  const Case cases[] = {
      {GLFW_KEY_ENTER, "Return"},
      {GLFW_KEY_EQUAL, "Plus"},
      {GLFW_KEY_A, "A"},
      {GLFW_KEY_Z, "Z"},
      {GLFW_KEY_F1, "F1"},
      {GLFW_KEY_F24, "F24"},
      {GLFW_KEY_7, "7"},
      {GLFW_KEY_GRAVE_ACCENT, "Backtick"},
      {GLFW_KEY_LEFT_BRACKET, "LBracket"},
      {GLFW_KEY_APOSTROPHE, "Quote"},
      {GLFW_KEY_SPACE, "Space"},
      {GLFW_KEY_PAGE_DOWN, "PageDown"},
      {GLFW_KEY_UP, "Up"},
      {GLFW_KEY_KP_3, "Numpad3"},
      {GLFW_KEY_KP_MULTIPLY, "NumpadStar"},
      {GLFW_KEY_SCROLL_LOCK, "ScrollLock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    begin_capture();
    tap(c.key);
    EXPECT_EQ(game("bind_kzm4_debug"), c.stored);
    EXPECT_FALSE(app->capturing);
    EXPECT_EQ(app->status, "");
  }
}

TEST_F(CaptureTest, RefusedKeysKeepTheWaitAndSayWhy) {
  const std::pair<int, const char*> refused[] = {
      {GLFW_KEY_F25, "F25"}, {GLFW_KEY_KP_DECIMAL, "NumpadDecimal"}, {GLFW_KEY_MENU, "Menu"}};
  begin_capture();
  for (auto [key, name] : refused) {
    SCOPED_TRACE(name);
    tap(key);
    EXPECT_EQ(app->status, std::string(name) + " cannot be bound; press another key.");
    EXPECT_TRUE(app->capturing);
    EXPECT_EQ(game("bind_kzm4_debug"), "F5");
  }
  // The next accepted key binds, and the refusal stays in the status line.
  tap(GLFW_KEY_B);
  EXPECT_EQ(game("bind_kzm4_debug"), "B");
  EXPECT_EQ(app->status, "Menu cannot be bound; press another key.");
}

TEST_F(CaptureTest, AKeyThatAnotherRowHoldsStaysWithItAndBothWarn) {
  struct Case {
    int key;
    const char* name;
    const char* holder;        // the setting that holds the key already
    const char* holder_label;  // as the captured row's warning names it
  };
  const Case cases[] = {
      {GLFW_KEY_F6, "F6", "bind_kzm4_mark", "Log mark key"},
      {GLFW_KEY_HOME, "Home", "bind_kzm4_overlay", "Stage overlay key"},
      {GLFW_KEY_END, "End", "bind_kzm4_mib_beams", "MIB light beams key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app->config.game["bind_kzm4_debug"] = "F5";
    frames();
    begin_capture();
    tap(c.key);
    EXPECT_EQ(game("bind_kzm4_debug"), c.name);
    EXPECT_EQ(game(c.holder), c.name);
    frames();
    EXPECT_EQ(h.find_all(WidgetKind::Button, c.name).size(), 2u);
    EXPECT_NE(find(WidgetKind::Label, std::string("also used by ") + c.holder_label), nullptr);
    EXPECT_NE(find(WidgetKind::Label, "also used by Debug tab key"), nullptr);
  }
}

TEST_F(CaptureTest, EscapeCancelsAndModifiersAreNoPresses) {
  EXPECT_FALSE(key_event_for(GLFW_KEY_LEFT_SHIFT, true, false));
  begin_capture();
  tap(GLFW_KEY_ESCAPE);
  EXPECT_FALSE(app->capturing);
  EXPECT_EQ(game("bind_kzm4_debug"), "F5");
  EXPECT_EQ(app->status, "");
}

TEST_F(CaptureTest, RepeatsAndReleasesAreNoPresses) {
  begin_capture();
  h.key(*key_event_for(GLFW_KEY_Q, true, true));
  h.key(*key_event_for(GLFW_KEY_W, false, false));
  frames();
  EXPECT_TRUE(app->capturing);
  // A release ahead of a press in the same frame: the press still binds.
  h.key(*key_event_for(GLFW_KEY_Q, false, false));
  h.key(*key_event_for(GLFW_KEY_E, true, false));
  frames();
  EXPECT_EQ(game("bind_kzm4_debug"), "E");
  EXPECT_FALSE(app->capturing);
}

TEST_F(CaptureTest, OnlyTheFirstOfTwoPressesInOneFrameCounts) {
  begin_capture();
  h.key(*key_event_for(GLFW_KEY_G, true, false));
  h.key(*key_event_for(GLFW_KEY_H, true, false));
  frames();
  EXPECT_EQ(game("bind_kzm4_debug"), "G");
  // The second press went with the rest of the frame's input: it starts nothing either.
  frames(2);
  EXPECT_EQ(game("bind_kzm4_debug"), "G");
  EXPECT_FALSE(app->capturing);
}

TEST_F(CaptureTest, ACapturedKeyNeverReachesAFocusedTextField) {
  begin_capture();
  show(Tab::Paths);  // the capture goes on whatever the tab
  click(WidgetKind::TextField, "lean_exe");
  ASSERT_TRUE(find(WidgetKind::TextField, "lean_exe")->selected);
  std::string before = app->config.lean_exe;
  tap(GLFW_KEY_X, U'x');
  EXPECT_EQ(game("bind_kzm4_debug"), "X");
  EXPECT_EQ(app->config.lean_exe, before);
  // Without a capture the same key types into the field.
  tap(GLFW_KEY_X, U'x');
  EXPECT_EQ(app->config.lean_exe, before + "x");
}

TEST_F(CaptureTest, PointerInputOfTheCapturedKeysFrameIsDropped) {
  app->config.game["fullscreen"] = "false";
  const Widget* reset = find(WidgetKind::Button, "Reset to defaults");
  const float x = (reset->rect.x0 + reset->rect.x1) / 2, y = (reset->rect.y0 + reset->rect.y1) / 2;
  // The press began before the key; the key and the release arrive in one frame.
  begin_capture();
  h.move_mouse(x, y);
  h.mouse_button(0, true);
  frames();
  h.key(*key_event_for(GLFW_KEY_K, true, false));
  h.mouse_button(0, false);
  frames(3);
  EXPECT_EQ(game("bind_kzm4_debug"), "K");
  EXPECT_EQ(app->status, "");
  EXPECT_EQ(game("fullscreen"), "false");
  // The key and a press arrive in one frame: the button counts only once it was let go.
  begin_capture();
  h.key(*key_event_for(GLFW_KEY_L, true, false));
  h.mouse_button(0, true);
  frames(3);
  h.mouse_button(0, false);
  frames(3);
  EXPECT_EQ(game("bind_kzm4_debug"), "L");
  EXPECT_EQ(app->status, "");
  EXPECT_EQ(game("fullscreen"), "false");
  click(WidgetKind::Button, "Reset to defaults");
  EXPECT_EQ(game("fullscreen"), "true");
}

TEST(CaptureWheel, TheWheelInTheCapturedKeysFrameDoesNotScroll) {
  TempDir dir("kzm4-gui-wheel");
  Headless h({520, 420});  // the Graphics tab is taller than the window
  LauncherApp app(dir.path());
  app.tab = Tab::Graphics;
  h.step(app, 3);
  const Widget* preset = h.find(WidgetKind::Label, "Preset");
  const float top = preset->rect.y0;
  h.move_mouse(preset->rect.x0, preset->rect.y0);
  app.capturing = "bind_kzm4_debug";
  h.key(*key_event_for(GLFW_KEY_M, true, false));
  ImGui::GetIO().MouseWheel = -1;  // as the window's scroll callback gives it
  h.step(app, 3);
  EXPECT_EQ(app.config.game["bind_kzm4_debug"], "M");
  EXPECT_FLOAT_EQ(h.find(WidgetKind::Label, "Preset")->rect.y0, top);
  // Without a capture the same turn scrolls.
  ImGui::GetIO().MouseWheel = -1;
  h.step(app, 3);
  EXPECT_LT(h.find(WidgetKind::Label, "Preset")->rect.y0, top);
}

TEST_F(CaptureTest, EnterDuringTheCaptureDoesNotActivateTheFocusedButton) {
  // Keyboard navigation would press a focused button on Enter; the capture takes Enter first.
  ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  begin_capture();
  tap(GLFW_KEY_ENTER);
  EXPECT_EQ(game("bind_kzm4_debug"), "Return");
  EXPECT_FALSE(app->capturing);
}

TEST_F(CaptureTest, KeysMashedDuringTheCaptureLeaveAValidBinding) {
  for (int key = GLFW_KEY_SPACE; key <= GLFW_KEY_LAST; ++key) {
    if (!app->capturing) begin_capture();
    for (int k : {key, GLFW_KEY_LAST - key + GLFW_KEY_SPACE}) {
      if (auto event = key_event_for(k, true, k % 2 == 0)) h.key(*event, static_cast<char32_t>(k));
    }
    frames();
  }
  std::string bound = game("bind_kzm4_debug");
  EXPECT_NE(std::find(KEY_NAMES.begin(), KEY_NAMES.end(), bound), KEY_NAMES.end()) << bound;
  EXPECT_NE(bound, "Escape");
}

}  // namespace
}  // namespace kzm4::gui::test
