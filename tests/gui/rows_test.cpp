// The settings rows: the editor of each kind, the Advanced fold, the grid's measures, and the
// key-binding rows with their capture, reset and conflict texts.
#include "gui_fixture.h"

namespace kzm4::gui::test {
namespace {

class RowsTest : public GuiFixture {
 protected:
  void SetUp() override { start(); }
  void open_advanced() {
    click(WidgetKind::Header, "Advanced");
    ASSERT_TRUE(find(WidgetKind::Header, "Advanced")->selected);
  }
  // Puts the text cursor at the end of the field and types.
  void type_into(std::string_view field, std::string_view text) {
    click(WidgetKind::TextField, field);
    tap(GLFW_KEY_END);
    h.type(text);
    frames();
    // Clicking elsewhere ends the edit; while it runs, the field holds its own copy.
    click(WidgetKind::Heading, "Kazmora 4");
  }
};

TEST_F(RowsTest, CheckboxShowsExactlyTrueAndStoresOnlyWhenToggled) {
  app->config.game.erase("fullscreen");
  app->config.game["frame_interp"] = "TRUE";
  frames();
  // Drawing the row inserted the missing entry with its default.
  EXPECT_EQ(game("fullscreen"), "true");
  EXPECT_TRUE(find(WidgetKind::Checkbox, "fullscreen")->selected);
  EXPECT_FALSE(find(WidgetKind::Checkbox, "frame_interp")->selected);
  frames(3);
  EXPECT_EQ(game("frame_interp"), "TRUE");
  click(WidgetKind::Checkbox, "frame_interp");
  EXPECT_EQ(game("frame_interp"), "true");
  click(WidgetKind::Checkbox, "frame_interp");
  EXPECT_EQ(game("frame_interp"), "false");
  EXPECT_EQ(find(WidgetKind::Checkbox, "frame_interp")->hover,
            std::string(display_settings()[4].help));
}

TEST_F(RowsTest, ComboShowsTheFirstChoiceForAnUnknownTextAndKeepsItUntilAClick) {
  app->config.game["monitor"] = "5";
  app->config.game["aspect_ratio"] = "1.777778";
  frames(2);
  EXPECT_EQ(find(WidgetKind::Combo, "monitor")->value, "Default");
  EXPECT_EQ(find(WidgetKind::Combo, "aspect_ratio")->value, "Auto (match the window)");
  EXPECT_EQ(game("monitor"), "5");
  const struct {
    const char* entry;
    const char* stored;
  } picks[] = {// The entry shown for the unknown text stores its own value when clicked.
               {"Default", "0"},
               {"Monitor 1", "1"},
               {"Default", "0"},
               {"Default", "0"}};
  for (const auto& pick : picks) {
    SCOPED_TRACE(pick.entry);
    click(WidgetKind::Combo, "monitor");
    ASSERT_TRUE(find(WidgetKind::Combo, "monitor")->selected);
    click(WidgetKind::ComboEntry, pick.entry);
    EXPECT_EQ(game("monitor"), pick.stored);
    EXPECT_EQ(find(WidgetKind::Combo, "monitor")->value, pick.entry);
  }
  EXPECT_EQ(game("aspect_ratio"), "1.777778");
  click(WidgetKind::Combo, "aspect_ratio");
  click(WidgetKind::ComboEntry, "Auto (match the window)");
  EXPECT_EQ(game("aspect_ratio"), "-1");
}

TEST(ComboLists, EveryComboListsAllTheChoicesOfItsSetting) {
  TempDir dir("kzm4-gui-combos");
  Headless h({640, 1400});  // every row in view, the Advanced ones too
  LauncherApp app(dir.path());
  const struct {
    Tab tab;
    std::vector<Setting> rows;
  } groups[] = {
      {Tab::Display, display_settings()},
      {Tab::Graphics, graphics_settings()},
      {Tab::Input, input_settings()},
  };
  for (const auto& group : groups) {
    app.tab = group.tab;
    h.step(app, 3);
    ASSERT_TRUE(h.click(app, WidgetKind::Header, "Advanced"));
    for (const Setting& s : group.rows) {
      if (s.choices.empty() || s.kind == SettingKind::Key) continue;
      SCOPED_TRACE(s.key);
      ASSERT_TRUE(h.click(app, WidgetKind::Combo, s.key));
      std::vector<std::string> shown;
      for (const Widget& w : h.widgets()) {
        if (w.kind == WidgetKind::ComboEntry) shown.push_back(w.label);
      }
      std::vector<std::string> labels;
      for (const Choice& c : s.choices) labels.emplace_back(c.label);
      EXPECT_EQ(shown, labels);
      // The last entry is there to be chosen, too.
      ASSERT_TRUE(h.click(app, WidgetKind::ComboEntry, s.choices.back().label));
      EXPECT_EQ(app.config.game[std::string(s.key)], s.choices.back().value);
      EXPECT_EQ(h.find(WidgetKind::Combo, s.key)->value, s.choices.back().label);
    }
  }
}

TEST_F(RowsTest, TextFieldTakesAnyTextAndKeepsEveryCharacter) {
  open_advanced();
  const std::string cases[] = {
      "abc", "-0x1F", " 12 ", "\xF0\x9F\x98\x80", "漢字", std::string(5000, '9')};
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 20));
    app->config.game["window_width"] = "";
    frames();
    type_into("window_width", text);
    frames();
    EXPECT_EQ(game("window_width"), text);
  }
  // Control characters cannot be typed, but a stored one is shown and kept.
  app->config.game["window_width"] = "\x01\x1b\t";
  frames(3);
  EXPECT_EQ(game("window_width"), "\x01\x1b\t");
  // A character beyond the BMP survives an edit next to it.
  app->config.game["window_height"] =
      "a\xF0\x9F\x98\x80"
      "b";
  frames();
  type_into("window_height", "c");
  EXPECT_EQ(game("window_height"),
            "a\xF0\x9F\x98\x80"
            "bc");
  EXPECT_FLOAT_EQ(find(WidgetKind::TextField, "window_height")->rect.width(), 90);
}

TEST_F(RowsTest, AdvancedFoldStartsClosedAndOnlyTheDebugGroupHasNone) {
  app->config.dev_exe = "dev.exe";
  for (Tab tab : {Tab::Display, Tab::Graphics, Tab::Input, Tab::Debug}) {
    SCOPED_TRACE(static_cast<int>(tab));
    show(tab);
    const Widget* header = find(WidgetKind::Header, "Advanced");
    if (tab == Tab::Debug) {
      EXPECT_EQ(header, nullptr);
      continue;
    }
    ASSERT_NE(header, nullptr);
    EXPECT_FALSE(header->selected);
  }
  show(Tab::Display);
  EXPECT_EQ(find(WidgetKind::TextField, "window_width"), nullptr);
  open_advanced();
  EXPECT_NE(find(WidgetKind::TextField, "window_width"), nullptr);
  // Each section keeps its own fold.
  show(Tab::Graphics);
  EXPECT_FALSE(find(WidgetKind::Header, "Advanced")->selected);
  show(Tab::Display);
  EXPECT_TRUE(find(WidgetKind::Header, "Advanced")->selected);
}

TEST_F(RowsTest, GridKeepsItsGapsAndWidths) {
  const Widget* label = find(WidgetKind::Label, "Monitor");
  const Widget* combo = find(WidgetKind::Combo, "monitor");
  const Widget* next = find(WidgetKind::Combo, "aspect_ratio");
  ASSERT_TRUE(label && combo && next);
  EXPECT_FLOAT_EQ(combo->rect.width(), 210);
  EXPECT_NEAR(next->rect.y0 - combo->rect.y1, 9, 0.01);
  // The widest label ends 18 points before the editors begin.
  float widest = 0;
  for (const Setting& s : display_settings()) {
    if (const Widget* w = find(WidgetKind::Label, s.label); w && !s.advanced) {
      widest = std::max(widest, w->rect.x1);
    }
  }
  EXPECT_NEAR(combo->rect.x0 - widest, 18, 0.01);
  EXPECT_EQ(label->hover, std::string(display_settings()[1].help));
}

class KeyRowsTest : public GuiFixture {
 protected:
  void SetUp() override {
    start();
    app->config.dev_exe = "dev.exe";
    show(Tab::Debug);
  }
  std::vector<Widget> buttons(std::string_view label) {
    return h.find_all(WidgetKind::Button, label);
  }
};

TEST_F(KeyRowsTest, ResetIsEnabledOnlyForAChangedBinding) {
  app->config.game["bind_kzm4_mark"] = "G";
  frames();
  auto resets = buttons("\u21BA");
  ASSERT_EQ(resets.size(), 7u);
  EXPECT_FALSE(resets[0].enabled);
  EXPECT_EQ(resets[0].hover, "");
  EXPECT_TRUE(resets[1].enabled);
  EXPECT_EQ(resets[1].hover, "Reset to F6");
  click(WidgetKind::Button, "\u21BA", 1);
  EXPECT_EQ(game("bind_kzm4_mark"), "F6");
  // Key names are compared byte for byte: another case is another value.
  app->config.game["bind_kzm4_debug"] = "f5";
  frames();
  resets = buttons("\u21BA");
  EXPECT_TRUE(resets[0].enabled);
  EXPECT_EQ(resets[0].hover, "Reset to F5");
  click(WidgetKind::Button, "\u21BA", 0);
  EXPECT_EQ(game("bind_kzm4_debug"), "F5");
  // A disabled reset does nothing when clicked.
  app->config.game.erase("bind_kzm4_debug");
  frames();
  click(WidgetKind::Button, "\u21BA", 0);
  EXPECT_EQ(game("bind_kzm4_debug"), "<none>");
  const Widget* capture = find(WidgetKind::Button, "F5");
  ASSERT_NE(capture, nullptr);
  EXPECT_GE(capture->rect.width(), 90);
  EXPECT_EQ(capture->hover, std::string(debug_settings()[2].help) +
                                "\n\nClick, then press the new key (Escape cancels).");
}

TEST_F(KeyRowsTest, ConflictsNameTheRuntimeOrTheOtherRow) {
  app->config.game["bind_kzm4_debug"] = "F3";
  app->config.game["bind_kzm4_mark"] = "Q";
  app->config.game["bind_kzm4_freecam"] = "Q";
  frames();
  const Widget* runtime = find(WidgetKind::Label, "also used by the runtime's debug overlay");
  ASSERT_NE(runtime, nullptr);
  EXPECT_EQ(runtime->colour, (Colour{220, 150, 60, 255}));
  EXPECT_NE(find(WidgetKind::Label, "also used by Free camera key"), nullptr);
  EXPECT_NE(find(WidgetKind::Label, "also used by Log mark key"), nullptr);
  // Equal labels, distinct ids: each of the two Q buttons starts its own row's capture.
  auto qs = buttons("Q");
  ASSERT_EQ(qs.size(), 2u);
  EXPECT_NE(qs[0].id, qs[1].id);
  click(WidgetKind::Button, "Q", 1);
  EXPECT_EQ(app->capturing, std::optional<std::string_view>("bind_kzm4_freecam"));
}

TEST_F(KeyRowsTest, CaptureButtonsStartMoveAndCancelTheWait) {
  click(WidgetKind::Button, "F5");
  EXPECT_EQ(app->capturing, std::optional<std::string_view>("bind_kzm4_debug"));
  const Widget* waiting = find(WidgetKind::Button, "...");
  ASSERT_NE(waiting, nullptr);
  EXPECT_TRUE(waiting->selected);
  // Another row takes the wait over.
  click(WidgetKind::Button, "F6");
  EXPECT_EQ(app->capturing, std::optional<std::string_view>("bind_kzm4_mark"));
  EXPECT_NE(find(WidgetKind::Button, "F5"), nullptr);
  // The same button again cancels.
  click(WidgetKind::Button, "...");
  EXPECT_FALSE(app->capturing);
  EXPECT_EQ(game("bind_kzm4_mark"), "F6");
  // The reset of the waiting row ends the wait and stores the default.
  app->config.game["bind_kzm4_overlay"] = "J";
  frames();
  click(WidgetKind::Button, "J");
  click(WidgetKind::Button, "\u21BA", 5);
  EXPECT_FALSE(app->capturing);
  EXPECT_EQ(game("bind_kzm4_overlay"), "Home");
  // The reset of another row leaves the wait where it is.
  app->config.game["bind_kzm4_overlay"] = "J";
  frames();
  click(WidgetKind::Button, "F5");
  click(WidgetKind::Button, "\u21BA", 5);
  EXPECT_EQ(app->capturing, std::optional<std::string_view>("bind_kzm4_debug"));
  EXPECT_EQ(game("bind_kzm4_overlay"), "Home");
}

TEST_F(KeyRowsTest, AValueHoldingIdMarkersShowsWhole) {
  app->config.game["bind_kzm4_debug"] = "A##B###C";
  frames();
  EXPECT_NE(find(WidgetKind::Button, "A##B###C"), nullptr);
  click(WidgetKind::Button, "A##B###C");
  EXPECT_EQ(app->capturing, std::optional<std::string_view>("bind_kzm4_debug"));
}

}  // namespace
}  // namespace kzm4::gui::test
