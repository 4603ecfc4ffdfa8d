// The tab contents: the display button, the preset row, the Debug note, the Paths tab with its
// re-detection and build choice, and the path pickers.
#include <imgui.h>

#include "gui_fixture.h"
#include "kzm4/presets.h"
#include "platform/path.h"

namespace kzm4::gui::test {
namespace {

class TabsTest : public GuiFixture {
 protected:
  // Every test here begins with the app already running; unlike PickerTest below, no picker is
  // installed.
  void SetUp() override { start(); }
};

// Two things are checked here. A monitor size is held once it is read, even with a height of 0.
// The button's label drops the fractions, so 2560.7 x 1440.2 reads as 2560 x 1440.
TEST_F(TabsTest, DisplayButtonWaitsForAUsableMonitorSize) {
  EXPECT_EQ(h.find(WidgetKind::Button, "Match my display (2560 x 1440)"), nullptr);
  // A size with a height of 0 is taken, and shows no button.
  h.frame().set_monitor_size(Size{1920, 0});
  frames(2);
  // The 1920 x 0 size is still stored, even though no button is shown for it.
  ASSERT_TRUE(app->monitor_size);
  // An rfind at position 0 is a prefix test, so no label may start with the button's text.
  for (const Widget& w : h.widgets()) EXPECT_NE(w.label.rfind("Match my display", 0), 0u);
  // Once held, the size is never asked again.
  app->monitor_size.reset();
  h.frame().set_monitor_size(Size{2560.7f, 1440.2f});
  frames(2);
  const Widget* button = find(WidgetKind::Button, "Match my display (2560 x 1440)");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->hover,
            "Writes this display's exact aspect ratio, instead of relying on the window being "
            "measured correctly, and turns the 16:9 letterbox off.");
  // The size reported later must not change the label or the ratio. The click below still finds
  // the 2560 x 1440 label, because monitor_size is only filled when it is empty.
  h.frame().set_monitor_size(Size{800, 600});
  click(WidgetKind::Button, "Match my display (2560 x 1440)");
  // The ratio comes from the unrounded floats, not from the label's whole numbers.
  std::string ratio = *aspect_ratio_text(2560.7f, 1440.2f);
  EXPECT_EQ(game("aspect_ratio"), ratio);
  EXPECT_EQ(game("present_letterbox"), "false");
  EXPECT_EQ(app->status, "Aspect ratio set to " + ratio + " and letterbox turned off.");
  // The following frames must not write the ratio a second time or change it.
  frames(3);
  EXPECT_EQ(game("aspect_ratio"), ratio);
}

TEST_F(TabsTest, PresetRowFollowsTheGraphicsSettings) {
  show(Tab::Graphics);
  apply_preset(app->config, "Balanced");
  frames();
  EXPECT_TRUE(find(WidgetKind::Selectable, "Balanced")->selected);
  EXPECT_FALSE(find(WidgetKind::Selectable, "Custom")->selected);
  // Balanced is PRESETS[1], so its hover text is that entry's description.
  EXPECT_EQ(find(WidgetKind::Selectable, "Balanced")->hover, std::string(PRESETS[1].description));
  // The selected preset ignores its click.
  Config before = app->config;
  click(WidgetKind::Selectable, "Balanced");
  // Comparing the whole Config shows that not a single key was rewritten.
  EXPECT_EQ(app->config, before);
  EXPECT_EQ(app->status, "");
  click(WidgetKind::Selectable, "Quality");
  EXPECT_EQ(app->status, "Quality preset applied.");
  // matching_preset maps the settings back to a name, which is what selects the row.
  EXPECT_EQ(matching_preset(app->config), std::optional<std::string_view>("Quality"));
  EXPECT_TRUE(find(WidgetKind::Selectable, "Quality")->selected);
  // Off every preset: Custom is selected, and stays deaf to clicks.
  app->config.game["ssao_strength"] = "0.3";
  frames();
  const Widget* custom = find(WidgetKind::Selectable, "Custom");
  EXPECT_TRUE(custom->selected);
  // Custom is disabled as well as selected, so the click below must leave status empty.
  EXPECT_FALSE(custom->enabled);
  EXPECT_EQ(custom->hover,
            "Shown automatically once your graphics settings do not match a preset.");
  app->status.clear();
  click(WidgetKind::Selectable, "Custom");
  EXPECT_EQ(app->status, "");
  EXPECT_NE(find(WidgetKind::Label,
                 "Internal resolution and the per-axis render scales only take effect after the "
                 "game is restarted."),
            nullptr);
}

TEST_F(TabsTest, EachPresetAppliesItsOwnValues) {
  show(Tab::Graphics);
  for (const Preset& preset : PRESETS) {
    SCOPED_TRACE(preset.name);
    // The previous iteration left its own preset selected, and a selected preset ignores clicks.
    // Each pass therefore moves off every preset first, so the click really applies the preset.
    app->config.game["ssao_strength"] = "0.3";  // off every preset
    frames();
    click(WidgetKind::Selectable, preset.name);
    for (const auto& [key, value] : preset.values) {
      // Every key the preset lists must land in the game map with exactly that value.
      EXPECT_EQ(game(std::string(key)), value) << key;
    }
    EXPECT_EQ(app->status, std::string(preset.name) + " preset applied.");
    EXPECT_TRUE(find(WidgetKind::Selectable, preset.name)->selected);
  }
}

TEST_F(TabsTest, DebugTabShowsItsNoteOnlyForThePlayBuild) {
  const std::string note =
      "These only take effect with the Developer build selected on the Paths tab.";
  // With dev_exe empty, the Debug tab has no label at all.
  EXPECT_EQ(find(WidgetKind::Selectable, "Debug"), nullptr);
  app->config.dev_exe = "dev.exe";
  frames();
  ASSERT_NE(find(WidgetKind::Selectable, "Debug"), nullptr);
  click(WidgetKind::Selectable, "Debug");
  EXPECT_EQ(app->tab, Tab::Debug);
  const Widget* shown = find(WidgetKind::Label, note);
  ASSERT_NE(shown, nullptr);
  // The note is drawn dimmed.
  EXPECT_EQ(shown->style, TextStyle::Dimmed);
  app->config.use_dev = true;
  frames();
  // With the Developer build chosen, the note has nothing to warn about and is gone.
  EXPECT_EQ(find(WidgetKind::Label, note), nullptr);
  // Emptying dev_exe hides the label; the tab's contents stay until another label is clicked.
  app->config.dev_exe.clear();
  frames();
  EXPECT_EQ(find(WidgetKind::Selectable, "Debug"), nullptr);
  EXPECT_EQ(app->tab, Tab::Debug);
  // The F5 capture button shows the Debug contents are still drawn.
  EXPECT_NE(find(WidgetKind::Button, "F5"), nullptr);
  // With the Debug label gone, no tab label is selected, even though app->tab is still Debug.
  for (const Widget& w : h.widgets()) {
    if (w.kind == WidgetKind::Selectable) {
      EXPECT_FALSE(w.selected) << w.label;
    }
  }
}

TEST_F(TabsTest, PathsTabWithAndWithoutADeveloperBuild) {
  show(Tab::Paths);
  EXPECT_NE(find(WidgetKind::Label, "Game executable"), nullptr);
  EXPECT_NE(find(WidgetKind::Label, "Game data folder (holds default.xex and the .afs files)"),
            nullptr);
  // Without dev_exe, the separator and both build radios are absent.
  EXPECT_EQ(find(WidgetKind::Separator, ""), nullptr);
  EXPECT_EQ(find(WidgetKind::Radio, "Play build (recommended)"), nullptr);
  EXPECT_NE(find(WidgetKind::Button, "Re-detect"), nullptr);
  EXPECT_FLOAT_EQ(find(WidgetKind::TextField, "lean_exe")->rect.width(), 360);

  app->config.dev_exe = "dev.exe";
  frames();
  EXPECT_NE(find(WidgetKind::Separator, ""), nullptr);
  EXPECT_NE(find(WidgetKind::Label, "A developer build was also found:"), nullptr);
  EXPECT_EQ(find(WidgetKind::TextField, "dev_exe")->value, "dev.exe");
  // The Play build is selected by default, since use_dev starts false.
  EXPECT_TRUE(find(WidgetKind::Radio, "Play build (recommended)")->selected);
  click(WidgetKind::Radio, "Developer build (diagnostics)");
  EXPECT_TRUE(app->config.use_dev);
  EXPECT_TRUE(find(WidgetKind::Radio, "Developer build (diagnostics)")->selected);
  click(WidgetKind::Radio, "Play build (recommended)");
  EXPECT_FALSE(app->config.use_dev);

  // Emptying the field by typing removes the developer rows from the next frame on.
  click(WidgetKind::TextField, "dev_exe");
  // Eight backspaces outnumber the seven characters of dev.exe, and the Delete removes one more to
  // the right of the caret.
  for (int i = 0; i < 8; ++i) tap(GLFW_KEY_BACKSPACE);
  tap(GLFW_KEY_DELETE);
  // The config follows each keystroke at once; the rows only go on the next frame.
  EXPECT_EQ(app->config.dev_exe, "");
  frames();
  EXPECT_EQ(find(WidgetKind::TextField, "dev_exe"), nullptr);
  EXPECT_EQ(find(WidgetKind::Selectable, "Debug"), nullptr);
}

TEST_F(TabsTest, RedetectRepairsMissingPathsOnly) {
  // make_build puts a detectable build in dir, and the app is rebuilt on dir so its detected paths
  // are valid.
  make_build();
  app = std::make_unique<LauncherApp>(dir.path());
  show(Tab::Paths);
  click(WidgetKind::Button, "Re-detect");
  EXPECT_EQ(app->status, "All paths are valid; nothing changed.");
  std::string found = app->config.lean_exe;
  // Only lean_exe is broken. Re-detect must restore exactly the path first found.
  app->config.lean_exe = dir / "gone.exe";
  click(WidgetKind::Button, "Re-detect");
  EXPECT_EQ(app->status, "Missing paths re-detected.");
  EXPECT_EQ(app->config.lean_exe, found);
}

TEST(PickerStartFolder, FollowsThePathTextElseTheProgramFolder) {
  // Going by the cases, base plays the program folder for each case below.
  const std::string base = platform::path_join(platform::path_join("", "games"), "launcher");
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  } cases[] = {
      {"empty field: the folder above the program folder", "", *platform::path_parent(base)},
      {"a file in the program folder", platform::path_join(base, "kzm4retail.exe"), base},
      {"a bare file name: the picker's own default", "kzm4retail.exe", ""},
      {"a root: the program folder", kzm4::test::on_windows() ? "C:\\" : "/", base},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(picker_start_folder(c.text, base), c.expected);
  }
}

class PickerTest : public GuiFixture {
 protected:
  // Each request the picker received, in order.
  std::vector<platform::PickRequest> asked;
  // What the picker returns; nullopt plays a cancel.
  std::optional<std::string> answer;
  // Run inside the picker call, to feed input while the dialog is open.
  std::function<void()> meanwhile;

  void SetUp() override {
    start();
    // The picker is called synchronously from the click, so asked, meanwhile and answer take
    // effect within that click.
    app->picker = [this](const platform::PickRequest& request) {
      asked.push_back(request);
      if (meanwhile) meanwhile();
      return answer;
    };
    show(Tab::Paths);
  }
};

TEST_F(PickerTest, FilePickersForExecutablesAndAFolderPickerForTheData) {
  app->config.lean_exe = dir / "kzm4retail.exe";
  app->config.dev_exe = "dev.exe";
  frames();
  // The three Browse buttons, in on-screen order, belong to lean_exe, data_root and dev_exe.
  click(WidgetKind::Button, "Browse...", 0);
  click(WidgetKind::Button, "Browse...", 1);
  click(WidgetKind::Button, "Browse...", 2);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_FALSE(asked[0].folder);
  EXPECT_EQ(asked[0].filter_name, "Game executable");
  EXPECT_EQ(asked[0].extensions, std::vector<std::string>{"exe"});
  // lean_exe names a file in dir, so its picker starts in dir.
  EXPECT_EQ(asked[0].start_folder, dir.path());
  EXPECT_TRUE(asked[1].folder);
  // data_root is empty, so its picker starts in the folder above dir, as in the empty-field case
  // of PickerStartFolder.
  EXPECT_EQ(asked[1].start_folder, *platform::path_parent(dir.path()));
  EXPECT_FALSE(asked[2].folder);
  // dev_exe is a bare name, so the picker's own default is used.
  EXPECT_EQ(asked[2].start_folder, "");
}

TEST_F(PickerTest, APickReplacesThePathAndACancelKeepsIt) {
  answer = dir / "game";
  click(WidgetKind::Button, "Browse...", 1);
  EXPECT_EQ(app->config.data_root, dir / "game");
  // A successful pick writes no status.
  EXPECT_EQ(app->status, "");
  answer.reset();
  click(WidgetKind::Button, "Browse...", 1);
  EXPECT_EQ(app->config.data_root, dir / "game");
  click(WidgetKind::Button, "Browse...", 0);
  // A cancel leaves the field as it was, here still empty.
  EXPECT_EQ(app->config.lean_exe, "");
  // A name that is not text keeps its place as U+FFFD, so launcher.json stays UTF-8.
  answer =
      "bad\xff"
      "name.exe";
  click(WidgetKind::Button, "Browse...", 0);
  // The 0xFF byte is replaced by EF BF BD, the UTF-8 form of U+FFFD. The bytes around it are kept.
  EXPECT_EQ(app->config.lean_exe, "bad\xEF\xBF\xBDname.exe");
}

TEST_F(PickerTest, EachPickLandsInItsOwnField) {
  app->config.dev_exe = "dev.exe";
  frames();
  struct Case {
    const char* field;
    std::string Config::*path;
    const char* picked;
  } cases[] = {
      {"lean_exe", &Config::lean_exe, "picked.exe"},
      {"data_root", &Config::data_root, "picked data"},
      {"dev_exe", &Config::dev_exe, "picked dev.exe"},
  };
  // nth indexes both the cases and the Browse buttons, so the cases must stay in on-screen order.
  for (int nth = 0; nth < 3; ++nth) {
    const Case& c = cases[nth];
    SCOPED_TRACE(c.field);
    // Starting from a copy of the whole Config, the comparison also proves the other two paths
    // were untouched.
    Config expected = app->config;
    expected.*c.path = dir / c.picked;
    answer = expected.*c.path;
    click(WidgetKind::Button, "Browse...", nth);
    EXPECT_EQ(app->config, expected);
    EXPECT_EQ(find(WidgetKind::TextField, c.field)->value, expected.*c.path);
  }
}

TEST_F(PickerTest, LongPathsAreKeptWholeThroughAnEdit) {
  app->config.dev_exe = "dev.exe";
  frames();
  // 400 characters in 500 bytes.
  std::string long_path;
  // Each repeat is four characters in five bytes, since the accented e takes two bytes.
  for (int i = 0; i < 100; ++i) long_path += "Sp\xC3\xA9/";
  const struct {
    const char* field;
    std::string Config::*path;
    std::string stored;
    std::string typed;
  } cases[] = {
      {"lean_exe", &Config::lean_exe, "", std::string(400, 'x')},
      {"data_root", &Config::data_root, long_path, "x"},
      {"dev_exe", &Config::dev_exe, long_path, "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    app->config.*c.path = c.stored;
    frames();
    click(WidgetKind::TextField, c.field);
    // End puts the caret after the stored text, so the typing appends.
    tap(GLFW_KEY_END);
    h.type(c.typed);
    frames();
    // Clicking the heading takes focus from the field, which ends the edit and commits it.
    click(WidgetKind::Heading, "Kazmora 4");  // ends the edit
    EXPECT_EQ(app->config.*c.path, c.stored + c.typed);
  }
}

TEST_F(PickerTest, InputGivenWhileThePickerIsOpenIsDropped) {
  make_build();
  const Widget* reset = find(WidgetKind::Button, "Reset to defaults");
  // Centre of the Reset button, where the stray press lands.
  const float x = (reset->rect.x0 + reset->rect.x1) / 2, y = (reset->rect.y0 + reset->rect.y1) / 2;
  meanwhile = [&] {
    // A press on "Reset to defaults" and typing, given to the frozen window.
    h.move_mouse(x, y);
    h.mouse_button(0, true);
    h.key(*key_event_for(GLFW_KEY_Z, true, false), U'z');
    h.type("typed");
  };
  // A reset would turn fullscreen back to true, so false here shows whether the press took effect.
  app->config.game["fullscreen"] = "false";
  click(WidgetKind::Button, "Browse...", 0);
  // The button is still held over "Reset to defaults" when the window wakes, and let go there.
  frames(3);
  // Releasing over the button after pressing on it would be a click. The press fell while the
  // picker was open, so nothing may happen.
  h.mouse_button(0, false);
  frames(3);
  EXPECT_EQ(app->status, "");
  EXPECT_EQ(game("fullscreen"), "false");
  // The picker's answer is nullopt and the typing is dropped, so lean_exe stays empty.
  EXPECT_EQ(app->config.lean_exe, "");
  // The next click counts again.
  click(WidgetKind::Button, "Reset to defaults");
  EXPECT_EQ(game("fullscreen"), "true");
}

TEST_F(PickerTest, AKeyQueuedWhileThePickerIsOpenDoesNotEndACapture) {
  app->config.dev_exe = "dev.exe";
  show(Tab::Debug);
  click(WidgetKind::Button, "F5");
  // Clicking F5 starts a capture for bind_kzm4_debug. The capture must survive the picker below.
  ASSERT_EQ(app->capturing, std::optional<std::string_view>("bind_kzm4_debug"));
  show(Tab::Paths);
  // The window system holds the key pressed at the frozen window until its events are read.
  std::vector<KeyEvent> queued;
  meanwhile = [&] { queued.push_back(*key_event_for(GLFW_KEY_J, true, false)); };
  // Whenever the frame drops pending input, this hook first delivers the queued J presses. The
  // drop must therefore swallow them.
  h.frame().drop_pending_input = [&] {
    for (const KeyEvent& event : queued) h.key(event, U'j');
    queued.clear();
  };
  click(WidgetKind::Button, "Browse...", 0);
  // Whatever was not read then, the window's next frame gets.
  for (const KeyEvent& event : queued) h.key(event, U'j');
  frames(3);
  // The queued J neither bound nor ended the capture.
  EXPECT_EQ(game("bind_kzm4_debug"), "F5");
  EXPECT_EQ(app->capturing, std::optional<std::string_view>("bind_kzm4_debug"));
  // A key pressed once the window is awake binds.
  tap(GLFW_KEY_K);
  EXPECT_EQ(game("bind_kzm4_debug"), "K");
}

}  // namespace
}  // namespace kzm4::gui::test
