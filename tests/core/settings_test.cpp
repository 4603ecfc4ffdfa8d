// Tests of the settings schema: group contents and order, invariants and spot texts.
#include "kzm4/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "kzm4/keys.h"

namespace kzm4 {
namespace {

const Setting* find_row(const std::vector<Setting>& rows, std::string_view key) {
  auto it = std::find_if(rows.begin(), rows.end(), [&](const Setting& s) { return s.key == key; });
  return it == rows.end() ? nullptr : &*it;
}

TEST(SettingsSchema, GroupsHaveTheirRowsInOrder) {
  struct Case {
    const char* name;
    std::function<std::vector<Setting>()> build;
    std::size_t size;
    std::string_view first;
    std::string_view last;
  };
  const Case cases[] = {
      {"display", display_settings, 8, "fullscreen", "window_height"},
      {"graphics", graphics_settings, 12, "resolution_scale", "gpu_upload_prefetch"},
      {"input", input_settings, 5, "input_backend", "hid_sdl_directinput"},
      {"debug", debug_settings, 9, "kzm4_all_vs_stages", "bind_kzm4_mib_beams"},
      {"all", all_settings, 34, "fullscreen", "bind_kzm4_mib_beams"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rows = c.build();
    ASSERT_EQ(rows.size(), c.size);
    // Each call builds the list anew: a builder that hands out a cached list, moves it out or
    // appends to it gives something else the second time.
    EXPECT_EQ(c.build(), rows) << "a second call gives other rows";
    EXPECT_EQ(rows.front().key, c.first);
    EXPECT_EQ(rows.back().key, c.last);
  }
  EXPECT_EQ(all_settings()[8].key, "resolution_scale");
}

TEST(SettingsSchema, AllSettingsIsTheGroupsJoinedInOrder) {
  std::vector<Setting> joined;
  for (auto build : {display_settings, graphics_settings, input_settings, debug_settings}) {
    auto group = build();
    joined.insert(joined.end(), group.begin(), group.end());
  }
  EXPECT_EQ(joined, all_settings());
}

TEST(SettingsSchema, KeysAreDistinctLowerCaseAndComparedByteForByte) {
  const auto rows = all_settings();
  std::set<std::string_view> keys;
  for (const Setting& row : rows) {
    SCOPED_TRACE(std::string(row.key));
    EXPECT_TRUE(keys.insert(row.key).second) << "repeated key";
    EXPECT_TRUE(std::all_of(row.key.begin(), row.key.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    }));
  }
  EXPECT_EQ(find_row(rows, "Fullscreen"), nullptr);
  EXPECT_EQ(find_row(rows, "fullscreen "), nullptr);
}

TEST(SettingsSchema, TextsArePlainAsciiAndNeverEmpty) {
  for (const Setting& row : all_settings()) {
    SCOPED_TRACE(std::string(row.key));
    std::vector<std::string_view> texts = {row.key, row.default_value, row.label, row.help};
    for (const Choice& choice : row.choices) {
      texts.push_back(choice.value);
      texts.push_back(choice.label);
    }
    for (std::string_view text : texts) {
      EXPECT_FALSE(text.empty());
      EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) {
        return c >= 0x20 && c < 0x7F;
      })) << text;
    }
  }
}

TEST(SettingsSchema, DefaultsAreAmongTheirChoices) {
  for (const Setting& row : all_settings()) {
    SCOPED_TRACE(std::string(row.key));
    if (row.kind == SettingKind::Text) {
      EXPECT_FALSE(row.choices.empty());
    }
    if (row.kind == SettingKind::Key) {
      EXPECT_TRUE(row.choices.empty());
    }
    if (row.kind == SettingKind::Bool && !row.choices.empty()) {
      ASSERT_EQ(row.choices.size(), 2u);
      EXPECT_EQ(row.choices[0].value, "false");
      EXPECT_EQ(row.choices[1].value, "true");
    }
    if (row.choices.empty()) continue;
    std::set<std::string_view> values;
    for (const Choice& choice : row.choices) values.insert(choice.value);
    EXPECT_EQ(values.size(), row.choices.size()) << "repeated choice value";
    EXPECT_TRUE(values.count(row.default_value)) << row.default_value;
  }
}

TEST(SettingsSchema, ExactlyTheSevenAdvancedRows) {
  std::set<std::string_view> advanced;
  for (const Setting& row : all_settings()) {
    if (row.advanced) advanced.insert(row.key);
  }
  const std::set<std::string_view> expected = {"window_width",
                                               "window_height",
                                               "shadow_softness",
                                               "draw_resolution_scale_x",
                                               "draw_resolution_scale_y",
                                               "gpu_upload_prefetch",
                                               "hid_sdl_directinput"};
  EXPECT_EQ(advanced, expected);
  for (const Setting& row : debug_settings()) EXPECT_FALSE(row.advanced) << row.key;
}

TEST(SettingsSchema, KeyBindingRowsAreInDebugWithDistinctFreeDefaults) {
  std::size_t outside_debug = 0;
  for (auto build : {display_settings, graphics_settings, input_settings}) {
    for (const Setting& row : build()) outside_debug += row.kind == SettingKind::Key;
  }
  EXPECT_EQ(outside_debug, 0u);

  std::set<std::string_view> defaults;
  for (const Setting& row : debug_settings()) {
    if (row.kind != SettingKind::Key) continue;
    SCOPED_TRACE(std::string(row.key));
    EXPECT_TRUE(defaults.insert(row.default_value).second) << "default shared";
    EXPECT_NE(std::find(KEY_NAMES.begin(), KEY_NAMES.end(), row.default_value), KEY_NAMES.end());
    for (const ReservedKey& reserved : RESERVED_KEYS) EXPECT_NE(row.default_value, reserved.key);
  }
  EXPECT_EQ(defaults, (std::set<std::string_view>{"F5", "F6", "F8", "F9", "F11", "Home", "End"}));
}

TEST(SettingsSchema, HelpTextsQuoteOtherLabels) {
  const auto rows = all_settings();
  const Setting* aspect = find_row(rows, "aspect_ratio");
  const Setting* overlay = find_row(rows, "bind_kzm4_overlay");
  ASSERT_TRUE(aspect && overlay);
  EXPECT_NE(aspect->help.find("with \"Keep 16:9\" turned off."), std::string_view::npos);
  EXPECT_TRUE(find_row(rows, "present_letterbox")->label.starts_with("Keep 16:9"));
  // The overlay's help names the stage-info row by its label.
  std::string phrase = "when \"";
  phrase.append(find_row(rows, "kzm4_stage_info")->label).append("\" is on.");
  EXPECT_NE(overlay->help.find(phrase), std::string_view::npos) << phrase;
}

TEST(SettingsSchema, SpotRowsAreExact) {
  const Setting expected[] = {
      {"fullscreen",
       "true",
       "Fullscreen",
       "Fill the selected monitor. Turn this off to play in a resizable window.",
       SettingKind::Bool,
       false,
       {}},
      {"d3d12_allow_variable_refresh_rate_and_tearing",
       "false",
       "Screen sync",
       "V-Sync locks to your monitor and avoids tearing. Off lets the image tear, which is what "
       "you want on a G-Sync or FreeSync display.",
       SettingKind::Bool,
       false,
       {{"false", "V-Sync"}, {"true", "Off (tearing / variable refresh)"}}},
      {"aspect_ratio",
       "-1",
       "Aspect ratio",
       "Shape of the 3D camera. Auto matches the game window, so an ultrawide display fills edge "
       "to edge instead of showing a 16:9 image with black bars at the sides. Only takes effect "
       "with \"Keep 16:9\" turned off.",
       SettingKind::Float,
       false,
       {{"-1", "Auto (match the window)"},
        {"0", "16:9 (game default)"},
        {"1.333333", "4:3"},
        {"1.6", "16:10"},
        {"2.370370", "21:9 (2560x1080)"},
        {"2.388889", "21:9 (3440x1440)"},
        {"2.4", "21:9 (3840x1600)"},
        {"3.555556", "32:9"}}},
      {"anisotropic_override",
       "3",
       "Texture filtering",
       "Keeps textures sharp when seen at a steep angle, such as the arena floor. Costs very "
       "little on any modern GPU.",
       SettingKind::Int,
       false,
       {{"-1", "Game default"},
        {"0", "Off"},
        {"1", "1x"},
        {"2", "2x"},
        {"3", "4x"},
        {"4", "8x"},
        {"5", "16x"}}},
      {"draw_resolution_scale_y",
       "1",
       "Render scale Y",
       "Per-axis render scale. Anything above 1 overrides Internal resolution for this axis. "
       "Takes effect after a restart.",
       SettingKind::Int,
       true,
       {{"1", "1x"},
        {"2", "2x"},
        {"3", "3x"},
        {"4", "4x"},
        {"5", "5x"},
        {"6", "6x"},
        {"7", "7x"},
        {"8", "8x"}}},
      {"input_backend",
       "sdl",
       "Controller backend",
       "SDL recognises the widest range of controllers. XInput only handles Xbox-style pads but "
       "can be more predictable with them.",
       SettingKind::Text,
       false,
       {{"sdl", "SDL"}, {"xinput", "XInput"}}},
      {"bind_kzm4_overlay",
       "Home",
       "Stage overlay key",
       "Shows or hides the corner panel that appears on stages with developer controls (VP, QM, "
       "DWE, RUV, HR6, JUX, MIB), while the free camera is on, and on every stage when \"Stage "
       "info on every stage\" is on. It lists each stage's keys and combos with their current "
       "state; every toggle is also written to the log.",
       SettingKind::Key,
       false,
       {}},
  };
  const auto rows = all_settings();
  for (const Setting& want : expected) {
    SCOPED_TRACE(std::string(want.key));
    const Setting* got = find_row(rows, want.key);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->default_value, want.default_value);
    EXPECT_EQ(got->label, want.label);
    EXPECT_EQ(got->help, want.help);
    EXPECT_EQ(got->kind, want.kind);
    EXPECT_EQ(got->advanced, want.advanced);
    EXPECT_EQ(got->choices, want.choices);
  }
  // Only the internal resolution names its first step after the console.
  EXPECT_EQ(find_row(rows, "resolution_scale")->choices.front().label, "1x (as the console)");
  EXPECT_EQ(find_row(rows, "draw_resolution_scale_x")->choices,
            find_row(rows, "draw_resolution_scale_y")->choices);
}

}  // namespace
}  // namespace kzm4
