// The window's wording as written: every label, button and tab text with its look, the warning
// colour, and every hover text as ImGui draws it while the mouse rests on the widget.
#include <imgui.h>

#include <algorithm>

#include "gui_fixture.h"
#include "kzm4/presets.h"

namespace kzm4::gui::test {
namespace {

using K = WidgetKind;

// ImGui keeps colours as floats. Each channel is clamped to 0..1, scaled by 255 and rounded half
// up, so 0.5 becomes 128.
Colour toolkit_colour(ImGuiCol which) {
  const ImVec4 c = ImGui::GetStyle().Colors[which];
  auto byte = [](float f) {
    return static_cast<std::uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255 + 0.5f);
  };
  return {byte(c.x), byte(c.y), byte(c.z), byte(c.w)};
}

const Setting& setting(std::string_view key) {
  // Built once and shared by every lookup. The key looked up must be one that all_settings
  // returns.
  static const std::vector<Setting> all = all_settings();
  return *std::find_if(all.begin(), all.end(), [&](const Setting& s) { return s.key == key; });
}

class TextsTest : public GuiFixture {
 protected:
  void SetUp() override { start_with_everything(Size{2560, 1440}); }
  // The hover text that ImGui drew while the mouse rests on the widget.
  std::string hover_of(K kind, std::string_view label, int nth = 0) {
    // Returns "<no widget>" when nth is out of range, so a wrong widget fails the comparison with
    // a readable value.
    auto all = h.find_all(kind, label);
    if (nth >= static_cast<int>(all.size())) return "<no widget>";
    const Rect& r = all[nth].rect;
    h.move_mouse((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    // Three frames let ImGui's tooltip appear before its glyphs are read.
    frames(3);
    std::string shown = h.drawn_hover_glyphs();
    // Moving to -1, -1 and drawing two frames clears the tooltip before the next widget is
    // hovered.
    h.move_mouse(-1, -1);
    frames(2);
    return shown;
  }
};

// A tooltip draws no glyph for white space.
std::string glyphs_of(std::string_view text) {
  // Expected hover texts go through this too, so they compare glyph for glyph with what the
  // tooltip drew.
  std::string out(text);
  std::erase_if(out, [](char c) { return c == ' ' || c == '\n'; });
  return out;
}

TEST_F(TextsTest, EveryTextAsWritten) {
  struct Text {
    K kind;
    const char* text;
    TextStyle style = TextStyle::Plain;
  };
  // Checked again on every tab, together with that tab's own texts.
  const Text always[] = {
      {K::Heading, "Kazmora 4", TextStyle::Heading},
      {K::Label, "Ready - kzm4retail.exe", TextStyle::Dimmed},
      {K::Selectable, "Display"},
      {K::Selectable, "Graphics"},
      {K::Selectable, "Input"},
      {K::Selectable, "Debug"},
      {K::Selectable, "Paths"},
      {K::Button, "Launch", TextStyle::Strong},
      {K::Button, "Save"},
      {K::Button, "Reset to defaults"},
  };
  struct Screen {
    Tab tab;
    std::vector<Text> texts;
  };
  const Screen screens[] = {
      {Tab::Display, {{K::Header, "Advanced"}, {K::Button, "Match my display (2560 x 1440)"}}},
      {Tab::Graphics,
       {{K::Label, "Preset"},
        {K::Selectable, "Performance"},
        {K::Selectable, "Balanced"},
        {K::Selectable, "Quality"},
        {K::Selectable, "Custom"},
        {K::Header, "Advanced"},
        {K::Label,
         "Internal resolution and the per-axis render scales only take effect after the game is "
         "restarted.",
         TextStyle::Dimmed}}},
      {Tab::Input, {{K::Header, "Advanced"}}},
      {Tab::Debug,
       {{K::Label, "These only take effect with the Developer build selected on the Paths tab.",
         TextStyle::Dimmed},
        {K::Button, "F5"},
        {K::Button, "\u21BA"}}},
      {Tab::Paths,
       {{K::Label, "Game executable"},
        {K::Label, "Game data folder (holds default.xex and the .afs files)"},
        {K::Label, "A developer build was also found:"},
        {K::Label, "Developer executable"},
        {K::Button, "Browse..."},
        {K::Radio, "Play build (recommended)"},
        {K::Radio, "Developer build (diagnostics)"},
        {K::Button, "Re-detect"}}},
  };
  for (const Screen& screen : screens) {
    SCOPED_TRACE(static_cast<int>(screen.tab));
    show(screen.tab);
    std::vector<Text> texts(std::begin(always), std::end(always));
    texts.insert(texts.end(), screen.texts.begin(), screen.texts.end());
    for (const Text& t : texts) {
      SCOPED_TRACE(t.text);
      const Widget* w = find(t.kind, t.text);
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->style, t.style);
      // Dimmed text must use ImGui's TextDisabled colour; every other style uses Text.
      EXPECT_EQ(w->colour, toolkit_colour(t.style == TextStyle::Dimmed ? ImGuiCol_TextDisabled
                                                                       : ImGuiCol_Text));
    }
  }
  // start_with_everything gives a developer build, so there are three pickers.
  EXPECT_EQ(h.find_all(K::Button, "Browse...").size(), 3u);

  // The warnings: the missing build and a key used twice.
  const Colour amber{220, 150, 60, 255};
  // F3 conflicts with the runtime's debug overlay, and an empty data_root gives the missing-build
  // line. Both warnings are drawn in amber.
  app->config.game["bind_kzm4_debug"] = "F3";
  app->config.data_root.clear();
  show(Tab::Debug);
  const Widget* missing = find(
      K::Label, "No build here yet. Run compiler.exe with your own USA / Europe Rev 1 ISO first.");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->colour, amber);
  const Widget* conflict = find(K::Label, "also used by the runtime's debug overlay");
  ASSERT_NE(conflict, nullptr);
  EXPECT_EQ(conflict->colour, amber);
  // A waiting capture button.
  click(K::Button, "F3");
  const Widget* waiting = find(K::Button, "...");
  ASSERT_NE(waiting, nullptr);
  // While it waits for a key, the capture button reads "..." and is drawn selected.
  EXPECT_TRUE(waiting->selected);
}

TEST_F(TextsTest, HoverTextsAsImGuiDrawsThem) {
  struct Hover {
    Tab tab;
    K kind;
    std::string label;
    int nth;
    std::string shown;  // empty: no hover text
  };
  // Appended to each key binding's help, so those buttons' hovers end with how to capture a key.
  const std::string capture_hint = "\n\nClick, then press the new key (Escape cancels).";
  // Gives the mark binding a button labelled G.
  app->config.game["bind_kzm4_mark"] = "G";
  const Hover hovers[] = {
      {Tab::Display, K::Label, "Ready - kzm4retail.exe", 0, app->config.lean_exe},
      {Tab::Display, K::Label, "Fullscreen", 0, std::string(setting("fullscreen").help)},
      {Tab::Display, K::Checkbox, "fullscreen", 0, std::string(setting("fullscreen").help)},
      {Tab::Display, K::Combo, "monitor", 0, std::string(setting("monitor").help)},
      {Tab::Display, K::TextField, "window_width", 0, std::string(setting("window_width").help)},
      {Tab::Display, K::Button, "Match my display (2560 x 1440)", 0,
       "Writes this display's exact aspect ratio, instead of relying on the window being measured "
       "correctly, and turns the 16:9 letterbox off."},
      {Tab::Graphics, K::Selectable, "Performance", 0, std::string(PRESETS[0].description)},
      {Tab::Graphics, K::Selectable, "Balanced", 0, std::string(PRESETS[1].description)},
      {Tab::Graphics, K::Selectable, "Quality", 0, std::string(PRESETS[2].description)},
      {Tab::Graphics, K::Selectable, "Custom", 0,
       "Shown automatically once your graphics settings do not match a preset."},
      {Tab::Debug, K::Button, "F5", 0, std::string(setting("bind_kzm4_debug").help) + capture_hint},
      {Tab::Debug, K::Button, "G", 0, std::string(setting("bind_kzm4_mark").help) + capture_hint},
      {Tab::Debug, K::Button, "\u21BA", 0, ""},  // the default: disabled, no hover text
      {Tab::Debug, K::Button, "\u21BA", 1, "Reset to F6"},
      {Tab::Paths, K::Button, "Re-detect", 0, ""},
  };
  show(Tab::Display);
  // The Advanced section is opened once, before any hover on the Display tab is read.
  click(K::Header, "Advanced");
  for (const Hover& hover : hovers) {
    SCOPED_TRACE(hover.label + " " + std::to_string(hover.nth));
    // show is only called when the tab changes between consecutive hovers.
    if (app->tab != hover.tab) show(hover.tab);
    EXPECT_EQ(hover_of(hover.kind, hover.label, hover.nth), glyphs_of(hover.shown));
  }
  // The missing-build line has none.
  app->config.data_root.clear();
  frames(2);
  EXPECT_EQ(hover_of(K::Label,
                     "No build here yet. Run compiler.exe with your own USA / Europe Rev 1 ISO "
                     "first."),
            "");
}

}  // namespace
}  // namespace kzm4::gui::test
