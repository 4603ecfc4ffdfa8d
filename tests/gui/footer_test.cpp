// The header's build status and tab bar, the footer's Launch, Save and Reset with their status
// texts, and what closing the window writes.
#include "gui_fixture.h"
#include "kzm4/launch.h"
#include "platform/path.h"

namespace kzm4::gui::test {
namespace {

using kzm4::test::read_text;
using kzm4::test::write_text;

// Adds nothing to GuiFixture and gives these tests their own suite name.
class FooterTest : public GuiFixture {};

// Collects the labels of selectable widgets whose bottom edge lies above y = 100, which is taken
// to be the header's tab bar. The labels keep the order in which h.widgets() lists them.
std::vector<std::string> tab_labels(const Headless& h) {
  std::vector<std::string> labels;
  for (const Widget& w : h.widgets()) {
    if (w.kind == WidgetKind::Selectable && w.rect.y1 < 100) labels.push_back(w.label);
  }
  return labels;
}

// With no build in the folder, the header shows an orange warning with no hover text and Launch is
// disabled. The Debug tab is not listed in this state.
TEST_F(FooterTest, AnEmptyFolderShowsNoBuild) {
  start();
  const Widget* missing =
      find(WidgetKind::Label,
           "No build here yet. Run compiler.exe with your own USA / Europe Rev 1 ISO first.");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->colour, (Colour{220, 150, 60, 255}));
  EXPECT_EQ(missing->hover, "");
  EXPECT_EQ(find(WidgetKind::Heading, "Kazmora 4")->style, TextStyle::Heading);
  const Widget* launch = find(WidgetKind::Button, "Launch");
  EXPECT_FALSE(launch->enabled);
  EXPECT_EQ(launch->style, TextStyle::Strong);
  EXPECT_EQ(tab_labels(h), (std::vector<std::string>{"Display", "Graphics", "Input", "Paths"}));
  EXPECT_TRUE(find(WidgetKind::Selectable, "Display")->selected);
  // Clicking the disabled Launch button sets no status.
  click(WidgetKind::Button, "Launch");
  EXPECT_EQ(app->status, "");
}

// The ready line shows only the final name of the play executable, while its hover text carries
// the full path.
TEST_F(FooterTest, ReadyLineNamesThePlayBuild) {
  make_build();
  start();
  app->config.use_dev = true;
  frames();
  const Widget* ready = find(WidgetKind::Label, "Ready - kzm4retail.exe");
  ASSERT_NE(ready, nullptr);
  EXPECT_EQ(ready->style, TextStyle::Dimmed);
  EXPECT_EQ(ready->hover, app->config.lean_exe);
  // A path without a final name shows whole.
  kzm4::test::make_dirs(dir / "sub");
  // A path ending in ".." has no final name, so the whole path is shown after "Ready - ".
  app->config.lean_exe = platform::path_join(dir / "sub", "..");
  frames();
  EXPECT_NE(find(WidgetKind::Label, "Ready - " + app->config.lean_exe), nullptr);
}

TEST_F(FooterTest, LaunchShowsWhatTheLaunchReturns) {
  make_build();
  start();
  app->config.use_dev = true;  // and no developer executable: the launch refuses
  frames();
  ASSERT_TRUE(find(WidgetKind::Button, "Launch")->enabled);
  // The config is copied before the click, so the expected text comes from the same settings the
  // click launched with.
  Config config = app->config;
  click(WidgetKind::Button, "Launch");
  EXPECT_FALSE(app->status.empty());
  EXPECT_EQ(app->status, launch_game(dir.path(), config).text);
  // read_text gives a value only when the file exists. A launch therefore writes launcher.json
  // even when it is refused.
  EXPECT_TRUE(read_text(dir / "launcher.json"));
}

// A successful save reports "Settings saved." and writes a file that loads back equal to the app's
// config.
TEST_F(FooterTest, SaveTellsWhetherTheFileWasWritten) {
  start();
  click(WidgetKind::Button, "Save");
  EXPECT_EQ(app->status, "Settings saved.");
  EXPECT_EQ(load_config(dir.path()), app->config);
  const Widget* status = find(WidgetKind::Label, "Settings saved.");
  ASSERT_NE(status, nullptr);

  // A folder that does not exist cannot take the file.
  auto missing = std::make_unique<LauncherApp>(dir / "missing");
  h.step(*missing, 3);
  ASSERT_TRUE(h.click(*missing, WidgetKind::Button, "Save"));
  const std::string prefix = "Could not save settings: ";
  // rfind with a start position of 0 checks that the status begins with the prefix. The remainder
  // must be a system error text.
  ASSERT_EQ(missing->status.rfind(prefix, 0), 0u) << missing->status;
  EXPECT_TRUE(kzm4::test::is_system_error_text(missing->status.substr(prefix.size())))
      << missing->status;
}

// The footer draws a gap of 2 only when there is a status line. The value "2.000000" is that float
// written with six decimals.
TEST_F(FooterTest, StatusLineAndItsGapAppearOnlyWithAStatus) {
  start();
  auto gaps_of_two = [&] {
    int n = 0;
    for (const Widget& w : h.widgets()) n += w.kind == WidgetKind::Gap && w.value == "2.000000";
    return n;
  };
  EXPECT_EQ(gaps_of_two(), 0);
  float launch_y = find(WidgetKind::Button, "Launch")->rect.y0;
  click(WidgetKind::Button, "Reset to defaults");
  EXPECT_EQ(gaps_of_two(), 1);
  // The footer grew upwards by the status line.
  EXPECT_LT(find(WidgetKind::Button, "Launch")->rect.y0, launch_y);
}

// Reset restores every one of the 34 known settings without saving. It keeps keys that are not
// settings, and leaves use_dev unchanged.
TEST_F(FooterTest, ResetRestoresEveryDefaultWithoutSaving) {
  write_text(dir / "launcher.json", config_to_json(Config{}));
  start();
  // Every setting away from its default, the first and the last of them too.
  const std::vector<Setting> settings = all_settings();
  ASSERT_EQ(settings.size(), 34u);
  for (const Setting& s : settings) {
    // The "changed " prefix makes every value differ from its default before the reset.
    app->config.game[std::string(s.key)] = "changed " + std::string(s.default_value);
  }
  app->config.game["not_a_setting"] = "kept";
  app->config.use_dev = true;
  app->config.dev_exe = "dev.exe";
  frames();
  click(WidgetKind::Button, "Reset to defaults");
  EXPECT_EQ(app->status, "Defaults restored (not saved yet).");
  for (const Setting& s : settings) EXPECT_EQ(game(std::string(s.key)), s.default_value) << s.key;
  EXPECT_EQ(game("not_a_setting"), "kept");
  EXPECT_TRUE(app->config.use_dev);
  EXPECT_TRUE(find(WidgetKind::Checkbox, "fullscreen")->selected);
  EXPECT_EQ(read_text(dir / "launcher.json"), config_to_json(Config{}));
}

// Whether closing writes the file depends on how the file loaded at start and on whether anything
// changed. A file that failed to load is left alone unless the user changed something.
TEST_F(FooterTest, ClosingTheWindowWritesLauncherJson) {
  const std::string broken = "{\"lean_exe\": \"x\",}";
  Config other;
  other.lean_exe = "other.exe";
  const std::string fixed = config_to_json(other);
  struct Case {
    const char* name;
    std::optional<std::string> file;       // launcher.json before the start
    std::optional<std::string> meanwhile;  // written by someone else while the window is open
    bool change;
    bool written;
  } cases[] = {
      {"no file, no change", std::nullopt, std::nullopt, false, true},
      {"a valid file, no change", config_to_json(Config{}), std::nullopt, false, true},
      {"a file that does not load, no change", broken, std::nullopt, false, false},
      {"a file that does not load, a change", broken, std::nullopt, true, true},
      {"an empty file, no change", "", std::nullopt, false, false},
      // What the close goes by is the file as the window read it at the start.
      {"a file that did not load, fixed meanwhile, no change", broken, fixed, false, false},
      {"a valid file, broken meanwhile, no change", config_to_json(Config{}), broken, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder("kzm4-gui-close");
    const std::string file = folder / "launcher.json";
    if (c.file) write_text(file, *c.file);
    LauncherApp closing(folder.path());
    // Two frames let the app read launcher.json before the file is changed behind it.
    h.step(closing, 2);
    if (c.meanwhile) write_text(file, *c.meanwhile);
    if (c.change) closing.config.game["fullscreen"] = "false";
    closing.on_exit();
    auto now = read_text(file);
    if (c.written) {
      ASSERT_TRUE(now);
      EXPECT_EQ(load_config(folder.path()), closing.config);
    } else {
      // An unwritten file keeps its last contents: the meanwhile text if one was written,
      // otherwise the original. With neither, no file may exist.
      EXPECT_EQ(now, c.meanwhile ? c.meanwhile : c.file);
    }
  }
}

// Launcher files with odd values, wrong types, stray bytes or a byte-order mark must draw on every
// tab. On close, a file that loads is rewritten to match, and one that does not is left byte for
// byte.
TEST_F(FooterTest, AnyLauncherJsonDrawsOnEveryTabAndIsNeverLost) {
  Config odd;
  odd.lean_exe = "\xF0\x9F\x8E\xAE/\x01\t\\";
  odd.dev_exe = std::string(3000, 'd');
  odd.use_dev = true;
  odd.game = {{"fullscreen", "TRUE"},
              {"monitor", "\x7f"},
              {"bind_kzm4_debug", "Escape"},
              {"bind_kzm4_mark", std::string(500, 'k')},
              {"resolution_scale", "1e999"},
              {"window_width", "-"},
              {"", ""},
              {"not_a_setting", "\xE6\xBC\xA2"}};
  const std::string files[] = {
      config_to_json(odd),
      "\xEF\xBB\xBF" + config_to_json(Config{}),  // a byte-order mark
      "[\"a\", \"b\", \"c\", true, {\"fullscreen\": \"false\"}]",
      std::string("\x00\xff\xfe junk", 9),
      "{}",
  };
  for (const std::string& content : files) {
    SCOPED_TRACE(content.substr(0, 30));
    TempDir folder("kzm4-gui-any");
    const std::string file = folder / "launcher.json";
    write_text(file, content);
    // The expected outcome at close depends on whether the content parses as a config.
    const bool loads = config_from_json(content).has_value();
    LauncherApp opened(folder.path());
    for (Tab tab : {Tab::Display, Tab::Graphics, Tab::Input, Tab::Debug, Tab::Paths}) {
      opened.tab = tab;
      h.step(opened, 2);
    }
    opened.on_exit();
    if (loads) {
      EXPECT_EQ(load_config(folder.path()), opened.config);
    } else {
      EXPECT_EQ(read_text(file), content);
    }
  }
}

// After a reset, closing stores the defaults, which replace the saved 0.6 for ssao_strength with
// its default "0".
TEST_F(FooterTest, ResetThenCloseStoresTheDefaults) {
  Config stored;
  stored.game["ssao_strength"] = "0.6";
  write_text(dir / "launcher.json", config_to_json(stored));
  start();
  click(WidgetKind::Button, "Reset to defaults");
  app->on_exit();
  EXPECT_EQ(load_config(dir.path()).game.at("ssao_strength"), "0");
}

}  // namespace
}  // namespace kzm4::gui::test
