// Tests of the settings schema: group contents and order, invariants and spot texts.
#include "kzm4/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "kzm4/keys.h"

namespace kzm4 {
namespace {

// Returns a pointer to the first row whose key equals `key` byte for byte, or nullptr when no row
// matches. The pointer points into `rows`, so it is only valid while that vector lives. Each
// caller below keeps `rows` alive for the whole test.
const Setting* find_row(const std::vector<Setting>& rows, std::string_view key) {
  auto it = std::find_if(rows.begin(), rows.end(), [&](const Setting& s) { return s.key == key; });
  return it == rows.end() ? nullptr : &*it;
}

// Checks each group builder for its row count and its first and last key. The group sizes 8 + 12 +
// 5 + 9 add up to 34, the count given for "all".
TEST(SettingsSchema, GroupsHaveTheirRowsInOrder) {
  struct Case {
    const char* name;
    // A std::function, so the plain builder functions in the table convert to it directly.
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
  // ASSERT_EQ below returns from the whole test body. A wrong size in one case therefore skips
  // every later case.
  for (const Case& c : cases) {
    // Puts the group name into every failure message raised inside this iteration.
    SCOPED_TRACE(c.name);
    const auto rows = c.build();
    // This must hold before front() and back() are called, because an empty vector would have no
    // element to read.
    ASSERT_EQ(rows.size(), c.size);
    // Each call builds the list anew: a builder that hands out a cached list, moves it out or
    // appends to it gives something else the second time.
    EXPECT_EQ(c.build(), rows) << "a second call gives other rows";
    EXPECT_EQ(rows.front().key, c.first);
    EXPECT_EQ(rows.back().key, c.last);
  }
  // Display has 8 rows at indices 0 to 7, so index 8 is the first graphics row. This pins display
  // ahead of graphics inside all_settings.
  EXPECT_EQ(all_settings()[8].key, "resolution_scale");
}

// all_settings must equal the four groups joined in display, graphics, input, debug order. The
// comparison is whole-row, so it relies on Setting's equality operator.
TEST(SettingsSchema, AllSettingsIsTheGroupsJoinedInOrder) {
  std::vector<Setting> joined;
  // `auto` takes one function-pointer type from the initializer list, so all four builders must
  // share one signature.
  for (auto build : {display_settings, graphics_settings, input_settings, debug_settings}) {
    // The group is held in a local so both iterators passed to insert refer to the same vector.
    auto group = build();
    joined.insert(joined.end(), group.begin(), group.end());
  }
  EXPECT_EQ(joined, all_settings());
}

// Every key must be unique and use only lower-case ASCII letters, digits and underscores. An
// upper-case letter, a space or a hyphen fails the check.
TEST(SettingsSchema, KeysAreDistinctLowerCaseAndComparedByteForByte) {
  const auto rows = all_settings();
  std::set<std::string_view> keys;
  for (const Setting& row : rows) {
    // SCOPED_TRACE is given a std::string copy of the key's view.
    SCOPED_TRACE(std::string(row.key));
    // insert(...).second is false when the key is already in the set, which flags the second
    // occurrence of a repeated key.
    EXPECT_TRUE(keys.insert(row.key).second) << "repeated key";
    EXPECT_TRUE(std::all_of(row.key.begin(), row.key.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    }));
  }
  // Lookup does no case folding or trimming. A capitalised key and a key with a trailing space
  // both find nothing.
  EXPECT_EQ(find_row(rows, "Fullscreen"), nullptr);
  EXPECT_EQ(find_row(rows, "fullscreen "), nullptr);
}

// Every key, default, label, help text and choice text must be non-empty and made only of
// printable ASCII (0x20 to 0x7E). Tabs, newlines, DEL and any byte from 0x80 up fail the range
// check, whether char is signed or unsigned.
TEST(SettingsSchema, TextsArePlainAsciiAndNeverEmpty) {
  for (const Setting& row : all_settings()) {
    SCOPED_TRACE(std::string(row.key));
    std::vector<std::string_view> texts = {row.key, row.default_value, row.label, row.help};
    // Each choice adds both its stored value and its shown label to the texts being checked.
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

// Applies rules by kind. Text rows need choices, and Key rows never have them. A Bool row with
// choices has exactly "false" then "true". Every row with choices must have distinct values and a
// default that is one of them.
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
      // The size check must pass before index 1 is read.
      ASSERT_EQ(row.choices.size(), 2u);
      EXPECT_EQ(row.choices[0].value, "false");
      EXPECT_EQ(row.choices[1].value, "true");
    }
    // Rows without choices (Key rows, and Bool rows such as fullscreen) have no list to hold their
    // default, so they stop here.
    if (row.choices.empty()) continue;
    std::set<std::string_view> values;
    for (const Choice& choice : row.choices) values.insert(choice.value);
    // The set drops repeated values. A size smaller than the choice count therefore means at least
    // one value is repeated.
    EXPECT_EQ(values.size(), row.choices.size()) << "repeated choice value";
    EXPECT_TRUE(values.count(row.default_value)) << row.default_value;
  }
}

// The advanced flag must be set on exactly these seven keys. Comparing sets catches both a missing
// row and an extra one, whatever their order.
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
  // The expected set holds no debug key, so this repeats that rule for the debug group while
  // naming the offending row in the failure.
  for (const Setting& row : debug_settings()) EXPECT_FALSE(row.advanced) << row.key;
}

// Key-binding rows may appear only in the debug group. Their defaults must be distinct, must be
// known key names, and must be none of the reserved keys.
TEST(SettingsSchema, KeyBindingRowsAreInDebugWithDistinctFreeDefaults) {
  std::size_t outside_debug = 0;
  for (auto build : {display_settings, graphics_settings, input_settings}) {
    // The comparison gives a bool that counts as 0 or 1, so this counts the Key rows in the three
    // other groups.
    for (const Setting& row : build()) outside_debug += row.kind == SettingKind::Key;
  }
  EXPECT_EQ(outside_debug, 0u);

  std::set<std::string_view> defaults;
  for (const Setting& row : debug_settings()) {
    if (row.kind != SettingKind::Key) continue;
    SCOPED_TRACE(std::string(row.key));
    // A default already held by another Key row fails here and is left out of the set.
    EXPECT_TRUE(defaults.insert(row.default_value).second) << "default shared";
    EXPECT_NE(std::find(KEY_NAMES.begin(), KEY_NAMES.end(), row.default_value), KEY_NAMES.end());
    for (const ReservedKey& reserved : RESERVED_KEYS) EXPECT_NE(row.default_value, reserved.key);
  }
  // Because a shared default fails above, seven names here means exactly seven Key rows. With 9
  // debug rows, that leaves 2 debug rows of other kinds.
  EXPECT_EQ(defaults, (std::set<std::string_view>{"F5", "F6", "F8", "F9", "F11", "Home", "End"}));
}

// Help texts that quote another row's label must keep matching it. Renaming "Keep 16:9" or the
// stage-info label means changing these help texts too.
TEST(SettingsSchema, HelpTextsQuoteOtherLabels) {
  const auto rows = all_settings();
  const Setting* aspect = find_row(rows, "aspect_ratio");
  const Setting* overlay = find_row(rows, "bind_kzm4_overlay");
  // Both lookups must succeed before either pointer is dereferenced.
  ASSERT_TRUE(aspect && overlay);
  EXPECT_NE(aspect->help.find("with \"Keep 16:9\" turned off."), std::string_view::npos);
  // The aspect_ratio help quotes this label by its leading words, so only the start of the label
  // is compared.
  EXPECT_TRUE(find_row(rows, "present_letterbox")->label.starts_with("Keep 16:9"));
  // The overlay's help names the stage-info row by its label.
  std::string phrase = "when \"";
  // The phrase is built from the live label. With the label "Stage info on every stage", it reads:
  // when "Stage info on every stage" is on.
  phrase.append(find_row(rows, "kzm4_stage_info")->label).append("\" is on.");
  EXPECT_NE(overlay->help.find(phrase), std::string_view::npos) << phrase;
}

TEST(SettingsSchema, EveryRowHasItsOwnHelpText) {
  // Written out here, in row order, so that a text pasted onto the wrong row shows.
  const std::pair<std::string_view, std::string_view> expected[] = {
      {"fullscreen", "Fill the selected monitor. Turn this off to play in a resizable window."},
      {"monitor",
       "Which monitor to open on. Default follows the primary monitor Windows is set to."},
      {"aspect_ratio",
       "Shape of the 3D camera. Auto matches the game window, so an ultrawide display fills edge "
       "to edge instead of showing a 16:9 image with black bars at the sides. Only takes effect "
       "with \"Keep 16:9\" turned off."},
      {"present_letterbox",
       "Pad the picture out to 16:9 with black bars instead of filling the screen. Leave this off "
       "for widescreen; turn it on if you want the original framing exactly."},
      {"frame_interp",
       "Experimental. Inserts generated in-between frames: double the visual smoothness, and up to "
       "your monitor's refresh rate on faster screens when the PC has time to spare. The game's "
       "own logic still runs at 60 Hz, and fast motion can show artefacts, so turn it off again if "
       "anything looks wrong."},
      {"d3d12_allow_variable_refresh_rate_and_tearing",
       "V-Sync locks to your monitor and avoids tearing. Off lets the image tear, which is what "
       "you want on a G-Sync or FreeSync display."},
      {"window_width",
       "Window width in pixels when not fullscreen. 0 picks a size from the current display mode."},
      {"window_height",
       "Window height in pixels when not fullscreen. 0 picks a size from the current display "
       "mode."},
      {"resolution_scale",
       "Renders the 3D image at this multiple of the Xbox 360's own resolution and scales it down, "
       "which is the most effective way to sharpen the picture - and the most expensive. Takes "
       "effect after a restart."},
      {"present_effect",
       "How the finished frame is fitted to your window. CAS sharpens at native size; the FSR "
       "options upscale from a lower internal resolution. Everything except Bilinear needs a "
       "FidelityFX build, which the compiler cannot produce when the install path contains "
       "non-ASCII characters."},
      {"native_2x_msaa",
       "Hardware anti-aliasing. Smooths the edges of 3D geometry without blurring textures, and is "
       "usually cheaper than the post-process option below."},
      {"swap_post_effect",
       "Smooths jagged edges after the frame is drawn. Cheap, and catches edges MSAA misses, but "
       "softens the whole image slightly."},
      {"anisotropic_override",
       "Keeps textures sharp when seen at a steep angle, such as the arena floor. Costs very "
       "little on any modern GPU."},
      {"scaled_point_filter_linear",
       "Smooths menus and HUD artwork when the internal resolution is above 1x. Turn it off for a "
       "sharper, more pixelated look."},
      {"ssao_strength",
       "Soft contact shadows in creases and where objects meet, such as cloth folds and the base "
       "of railings. Needs an internal resolution above 1x. Costs a little GPU time."},
      {"shadow_quality",
       "Draws the fighters' shadows on the floor from a much sharper silhouette, with soft edges, "
       "instead of the console's small blurred one. Costs very little GPU time."},
      {"shadow_softness",
       "How soft the edges of the sharper character shadows are. Only applies when Character "
       "shadows is not Original."},
      {"draw_resolution_scale_x",
       "Per-axis render scale. Anything above 1 overrides Internal resolution for this axis, so 3 "
       "x 2 renders wider than it does tall. Takes effect after a restart."},
      {"draw_resolution_scale_y",
       "Per-axis render scale. Anything above 1 overrides Internal resolution for this axis. Takes "
       "effect after a restart."},
      {"gpu_upload_prefetch",
       "Sends the game's moving geometry to the GPU in one batch at the end of each frame instead "
       "of piece by piece while drawing. Saves roughly a fifth of the GPU's time and leaves more "
       "room for frame interpolation. Turn it off only if something looks wrong."},
      {"input_backend",
       "SDL recognises the widest range of controllers. XInput only handles Xbox-style pads but "
       "can be more predictable with them."},
      {"mnk_mode", "Lets the keyboard stand in for a controller, so you can play without a pad."},
      {"skip_intro", "Goes straight to the menu instead of playing the logos and opening movie."},
      {"audio_mute", "Silences all game sound."},
      {"hid_sdl_directinput",
       "Only needed for controllers older than XInput. Leave it off: enabling it adds a polling "
       "delay that shows up as input lag."},
      {"kzm4_all_vs_stages",
       "Makes every stage on the Versus stage-select screen selectable, including the ones your "
       "save has not unlocked yet (XR, PEV, YJ) and those a Versus sub-mode normally hides. It "
       "also adds the 8 stages that never had a Versus entry but are on the disc (WJ5, GAF, HR6, "
       "LC8, KEB, FOY, JUX, SOQ) at the end of the list, with the Random picture as a placeholder "
       "and the real stage name shown on screen. Nothing is written to your save. Offline only."},
      {"kzm4_stage_info",
       "Adds the running stage's internal identifiers to the stage overlay on every stage, not "
       "only the ones with developer controls: its code name (e.g. JUX), slot number, file ids and "
       "stage object. Hidden with the stage overlay key like the rest of the panel."},
      {"bind_kzm4_debug",
       "Shows or hides the developer debug window: live game state, the stage chain, guest memory "
       "and the glow tuner (colour pickers and sliders for the stage glow)."},
      {"bind_kzm4_mark",
       "Writes a marker line with the current game state into the log, to point at the moment "
       "something looked or felt wrong."},
      {"bind_kzm4_freecam",
       "Turns the debug free camera on and off. While it is on, the first controller moves the "
       "camera instead of your fighter: the D-pad orbits, Y/A zoom, LB or X/B with the D-pad moves "
       "the point it looks at, RB with the D-pad changes the field of view, and holding RT goes "
       "faster. Start still pauses."},
      {"bind_kzm4_vp_event",
       "On the VP stage, replays the stage's event animation - the manual trigger the E3 demo had "
       "on LB."},
      {"bind_kzm4_qm_tuner",
       "On the QM stage, turns on the developers' unused tuner for the animated flipbook effects "
       "and steps through them one press at a time (off, 1, 2, ... 6, off). The first controller's "
       "D-pad up/down picks scale X, Y, Z or speed, left/right changes it, and LB/RB make each "
       "step bigger. The flipbooks only appear in some QM scenes."},
      {"bind_kzm4_overlay",
       "Shows or hides the corner panel that appears on stages with developer controls (VP, QM, "
       "DWE, RUV, HR6, JUX, MIB), while the free camera is on, and on every stage when \"Stage "
       "info on every stage\" is on. It lists each stage's keys and combos with their current "
       "state; every toggle is also written to the log."},
      {"bind_kzm4_mib_beams",
       "On the MIB stage, turns the stage's light beams off and on - the switch the E3 demo had on "
       "the second controller (RT + R3). They start on."},
  };
  // The sizes must match before expected[i] is read alongside rows[i].
  const auto rows = all_settings();
  ASSERT_EQ(rows.size(), std::size(expected));
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The trace uses the expected key, so a row out of place is still reported under the name this
    // position should hold.
    SCOPED_TRACE(std::string(expected[i].first));
    // The key is compared at each index, so the row order is checked as well as the texts.
    EXPECT_EQ(rows[i].key, expected[i].first);
    EXPECT_EQ(rows[i].help, expected[i].second);
    // Catches the same help text appearing on two rows even when the expected table itself
    // repeated it.
    EXPECT_TRUE(seen.insert(rows[i].help).second) << "help text shared with an earlier row";
  }
}

// Spells out seven sample rows field by field. The aggregate order is key, default value, label,
// help, kind, advanced flag and choices.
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
  // Rows are found by key, not by position, so these checks do not depend on row order.
  const auto rows = all_settings();
  for (const Setting& want : expected) {
    SCOPED_TRACE(std::string(want.key));
    // ASSERT_NE stops the test before a missing row's pointer would be dereferenced.
    const Setting* got = find_row(rows, want.key);
    ASSERT_NE(got, nullptr);
    // Fields are compared one at a time so that a failure names the field that differs.
    EXPECT_EQ(got->default_value, want.default_value);
    EXPECT_EQ(got->label, want.label);
    EXPECT_EQ(got->help, want.help);
    EXPECT_EQ(got->kind, want.kind);
    EXPECT_EQ(got->advanced, want.advanced);
    // Choice lists are compared as whole vectors, so both the values and their order must match.
    EXPECT_EQ(got->choices, want.choices);
  }
  // Only the internal resolution names its first step after the console.
  EXPECT_EQ(find_row(rows, "resolution_scale")->choices.front().label, "1x (as the console)");
  // The Y list is spelled out above as 1x to 8x, so this fixes the X list to the same eight
  // entries.
  EXPECT_EQ(find_row(rows, "draw_resolution_scale_x")->choices,
            find_row(rows, "draw_resolution_scale_y")->choices);
}

}  // namespace
}  // namespace kzm4
