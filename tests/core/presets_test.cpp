// Tests of the graphics presets, the key-name tables, key conflicts and the aspect-ratio text.
#include "kzm4/presets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "kzm4/keys.h"
#include "kzm4/settings.h"

namespace kzm4 {
namespace {

using Game = std::map<std::string, std::string>;

// A default Config with only the game map set.
Config with_game(Game game) {
  Config config;
  config.game = std::move(game);
  return config;
}

// The name checks pin the table order Performance, Balanced, Quality that the PRESETS[1] and
// PRESETS[2] lookups below rely on. Every preset lists the same keys in the same order, and each
// value must be valid for its graphics setting: "true" or "false" for a Bool row, otherwise one of
// the row's choice values.
TEST(Presets, TableIsConsistentWithTheSchema) {
  ASSERT_EQ(PRESETS[0].name, "Performance");
  ASSERT_EQ(PRESETS[1].name, "Balanced");
  ASSERT_EQ(PRESETS[2].name, "Quality");
  EXPECT_EQ(PRESETS[2].description,
            "Three times the internal resolution, the practical ceiling before the frame rate "
            "suffers. Wants a desktop GPU.");

  // Rows are looked up by key with a linear search, so a key missing from graphics_settings fails
  // the ASSERT for that preset.
  const auto graphics = graphics_settings();
  std::set<std::string_view> resolution_scales;
  for (const Preset& preset : PRESETS) {
    SCOPED_TRACE(std::string(preset.name));
    EXPECT_FALSE(preset.description.empty());
    // Collects each preset's first value; three distinct values for three presets mean the first
    // key alone tells them apart.
    resolution_scales.insert(preset.values[0].second);
    for (std::size_t i = 0; i < preset.values.size(); ++i) {
      const auto& [key, value] = preset.values[i];
      SCOPED_TRACE(std::string(key));
      EXPECT_EQ(key, PRESETS[0].values[i].first) << "keys differ in order between presets";
      auto row = std::find_if(graphics.begin(), graphics.end(),
                              [&](const Setting& s) { return s.key == key; });
      ASSERT_NE(row, graphics.end()) << "not a graphics setting";
      if (row->kind == SettingKind::Bool) {
        EXPECT_TRUE(value == "true" || value == "false");
      } else {
        EXPECT_NE(std::find_if(row->choices.begin(), row->choices.end(),
                               [&](const Choice& c) { return c.value == value; }),
                  row->choices.end())
            << value << " is no choice";
      }
    }
  }
  EXPECT_EQ(resolution_scales.size(), 3u) << "at most one preset may match";
  EXPECT_EQ(PRESETS[2].values[8],
            (std::pair<std::string_view, std::string_view>{"ssao_strength", "0.6"}));
}

// The set drops repeats, so a size equal to the array's proves every name is distinct, and no name
// may be empty. The loops below cover whole runs: F1 to F24 at 0 to 23, A to Z at 24 to 49, digits
// 0 to 9 at 50 to 59, and Numpad0 to Numpad9 at 86 to 95.
TEST(Presets, KeyNamesAndReservedKeys) {
  std::set<std::string_view> names(KEY_NAMES.begin(), KEY_NAMES.end());
  EXPECT_EQ(names.size(), KEY_NAMES.size()) << "a name is repeated or missing";
  EXPECT_FALSE(names.count(""));
  const std::pair<std::size_t, std::string_view> spots[] = {{0, "F1"},
                                                            {23, "F24"},
                                                            {24, "A"},
                                                            {49, "Z"},
                                                            {50, "0"},
                                                            {59, "9"},
                                                            {60, "Backtick"},
                                                            {70, "Quote"},
                                                            {86, "Numpad0"},
                                                            {96, "NumpadPlus"},
                                                            {100, "PrintScreen"},
                                                            {104, "ScrollLock"}};
  for (const auto& [index, name] : spots) EXPECT_EQ(KEY_NAMES[index], name) << index;
  // The runs of numbered and lettered names, in their order.
  for (int i = 0; i < 24; ++i) EXPECT_EQ(KEY_NAMES[i], "F" + std::to_string(i + 1));
  for (int i = 0; i < 26; ++i) EXPECT_EQ(KEY_NAMES[24 + i], std::string(1, char('A' + i)));
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(KEY_NAMES[50 + i], std::to_string(i));
    EXPECT_EQ(KEY_NAMES[86 + i], "Numpad" + std::to_string(i));
  }

  // The loop is bounded by RESERVED_KEYS, so this array must hold at least that many entries. Each
  // reserved key must keep this order and owner text and must also be one of KEY_NAMES.
  const std::pair<std::string_view, std::string_view> reserved[] = {
      {"F3", "the runtime's debug overlay"},
      {"F4", "the runtime's settings overlay"},
      {"F7", "the runtime's achievements overlay"},
      {"Backtick", "the runtime's console"}};
  for (std::size_t i = 0; i < RESERVED_KEYS.size(); ++i) {
    EXPECT_EQ(RESERVED_KEYS[i].key, reserved[i].first);
    EXPECT_EQ(RESERVED_KEYS[i].owner, reserved[i].second);
    EXPECT_TRUE(names.count(RESERVED_KEYS[i].key));
  }
}

// The values are compared as text, so the same number must be written the same way; Performance
// and Balanced store ssao_strength as "0", and only Quality has "0.6".
TEST(Presets, ApplyWritesTheTableValues) {
  const std::pair<std::string_view, Game> cases[] = {
      {"Performance",
       {{"resolution_scale", "1"},
        {"draw_resolution_scale_x", "1"},
        {"draw_resolution_scale_y", "1"},
        {"native_2x_msaa", "false"},
        {"swap_post_effect", "fxaa"},
        {"anisotropic_override", "2"},
        {"present_effect", "cas"},
        {"scaled_point_filter_linear", "true"},
        {"ssao_strength", "0"},
        {"shadow_quality", "0"}}},
      {"Balanced",
       {{"resolution_scale", "2"},
        {"draw_resolution_scale_x", "1"},
        {"draw_resolution_scale_y", "1"},
        {"native_2x_msaa", "true"},
        {"swap_post_effect", "none"},
        {"anisotropic_override", "3"},
        {"present_effect", "cas"},
        {"scaled_point_filter_linear", "true"},
        {"ssao_strength", "0"},
        {"shadow_quality", "0"}}},
      {"Quality",
       {{"resolution_scale", "3"},
        {"draw_resolution_scale_x", "1"},
        {"draw_resolution_scale_y", "1"},
        {"native_2x_msaa", "true"},
        {"swap_post_effect", "fxaa"},
        {"anisotropic_override", "5"},
        {"present_effect", "cas"},
        {"scaled_point_filter_linear", "true"},
        {"ssao_strength", "0.6"},
        {"shadow_quality", "2"}}},
  };
  for (const auto& [name, game] : cases) {
    SCOPED_TRACE(std::string(name));
    Config config;
    apply_preset(config, name);
    EXPECT_EQ(config.game, game);
  }
}

// Names match exactly: case, surrounding blanks and near spellings all count as unknown, and the
// whole Config, not just the game map, is left as it was.
TEST(Presets, UnknownNamesChangeNothing) {
  const Config before = with_game({{"resolution_scale", "4"}, {"fullscreen", "false"}});
  for (const char* name : {"quality", "QUALITY", "Quality ", " Quality", "", "Custom", "Balance"}) {
    SCOPED_TRACE(name);
    Config config = before;
    apply_preset(config, name);
    EXPECT_EQ(config, before);
  }
}

// Only the preset's keys are overwritten (here resolution_scale 7 becomes 2 and ssao_strength 1
// becomes 0); other game keys, even unknown ones, and fields outside the map like data_root stay.
TEST(Presets, ApplySetsTheTenPairsAndNothingElse) {
  Config config = with_game({{"resolution_scale", "7"},
                             {"ssao_strength", "1"},
                             {"fullscreen", "false"},
                             {"not_a_setting", "kept"}});
  config.data_root = "D:/game";
  apply_preset(config, "Balanced");

  Game expected = {{"fullscreen", "false"}, {"not_a_setting", "kept"}};
  for (const auto& [key, value] : PRESETS[1].values) expected[std::string(key)] = value;
  EXPECT_EQ(config.game, expected);
  EXPECT_EQ(config.data_root, "D:/game");
}

// Extra keys such as fullscreen and monitor do not stop a match. The pointer comparison shows
// matching_preset returns a view of the name stored in PRESETS, not a copy.
TEST(Presets, AppliedPresetIsRecognised) {
  for (const Preset& preset : PRESETS) {
    SCOPED_TRACE(std::string(preset.name));
    Config config = with_game({{"fullscreen", "false"}, {"monitor", "2"}});
    apply_preset(config, preset.name);
    const auto match = matching_preset(config);
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->data(), preset.name.data()) << "should be the table's own text";
  }
}

// Matching compares the stored texts exactly, so an equal number written differently ("0.0",
// "2.0"), a trailing blank, other case, a missing key, one pair from another preset, or an empty
// map all give no match.
TEST(Presets, NearMissesMatchNoPreset) {
  struct Case {
    const char* what;
    std::string_view preset;
    std::function<void(Game&)> change;
  };
  const Case cases[] = {
      {"ssao as 0.0", "Performance", [](Game& g) { g["ssao_strength"] = "0.0"; }},
      {"ssao as 0.60", "Quality", [](Game& g) { g["ssao_strength"] = "0.60"; }},
      {"scale as 2.0", "Balanced", [](Game& g) { g["resolution_scale"] = "2.0"; }},
      {"value with a space", "Balanced", [](Game& g) { g["present_effect"] = "cas "; }},
      {"value in other case", "Performance", [](Game& g) { g["swap_post_effect"] = "FXAA"; }},
      {"last key missing", "Quality", [](Game& g) { g.erase("shadow_quality"); }},
      {"first key missing", "Balanced", [](Game& g) { g.erase("resolution_scale"); }},
      {"mixed presets", "Performance", [](Game& g) { g["native_2x_msaa"] = "true"; }},
      {"empty map", "Balanced", [](Game& g) { g.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Config config;
    apply_preset(config, c.preset);
    c.change(config.game);
    EXPECT_EQ(matching_preset(config), std::nullopt);
  }
}

// Reserved keys are checked first and win over any binding. Then the other bind_kzm4 rows are
// checked in their row order, each with its stored value, or its default when none is stored; the
// asking row is skipped. With freecam moved to F6, the mark row's default F6 comes first, so
// overlay asking for F6 gets "Log mark key", while mark itself gets "Free camera key". Key names
// compare case-sensitively, non-binding keys never count, and setting_key need not be a key row.
TEST(KeyOwner, FindsTheRuntimeOrTheFirstOtherBinding) {
  struct Case {
    const char* what;
    Game game;
    std::string_view setting_key;
    std::string_view key_name;
    std::optional<std::string> owner;
  };
  const Case cases[] = {
      {"reserved key", {}, "bind_kzm4_debug", "F3", "the runtime's debug overlay"},
      {"reserved beats a binding",
       {{"bind_kzm4_mark", "F7"}},
       "bind_kzm4_debug",
       "F7",
       "the runtime's achievements overlay"},
      {"reserved backtick", {}, "bind_kzm4_mark", "Backtick", "the runtime's console"},
      {"another row's default", {}, "bind_kzm4_mark", "F5", "Debug tab key"},
      {"own default", {}, "bind_kzm4_debug", "F5", std::nullopt},
      {"own stored value", {{"bind_kzm4_debug", "Q"}}, "bind_kzm4_debug", "Q", std::nullopt},
      {"stored value replaces default",
       {{"bind_kzm4_debug", "F12"}},
       "bind_kzm4_mark",
       "F5",
       std::nullopt},
      {"stored value counts",
       {{"bind_kzm4_debug", "F12"}},
       "bind_kzm4_mark",
       "F12",
       "Debug tab key"},
      {"first row in order wins",
       {{"bind_kzm4_freecam", "F6"}},
       "bind_kzm4_overlay",
       "F6",
       "Log mark key"},
      {"later row when the first is the asker",
       {{"bind_kzm4_freecam", "F6"}},
       "bind_kzm4_mark",
       "F6",
       "Free camera key"},
      {"unused key", {}, "bind_kzm4_debug", "Q", std::nullopt},
      {"case counts", {}, "bind_kzm4_mark", "f5", std::nullopt},
      {"case counts for reserved", {}, "bind_kzm4_mark", "f3", std::nullopt},
      {"other kinds never count",
       {{"present_effect", "Q"}, {"monitor", "Q"}, {"stray_key", "Q"}},
       "bind_kzm4_debug",
       "Q",
       std::nullopt},
      {"asker need not be a key row", {}, "fullscreen", "End", "MIB light beams key"},
      {"name need not be a key name",
       {{"bind_kzm4_vp_event", "Mouse4"}},
       "",
       "Mouse4",
       "VP event replay key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(key_owner(with_game(c.game), c.setting_key, c.key_name), c.owner);
  }
}

// The quotient is computed in float and printed with six decimals, e.g. 2560.5 / 1440 gives
// "1.778125". A zero, negative or NaN width or height gives nullopt.
TEST(AspectRatioText, SixDecimalsOfTheFloatQuotient) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float width;
    float height;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {2560, 1080, "2.370370"},
      {3440, 1440, "2.388889"},
      {1920, 1080, "1.777778"},
      {3840, 1600, "2.400000"},
      {1280, 800, "1.600000"},
      {1080, 1920, "0.562500"},
      {1, 1, "1.000000"},
      {2560.5f, 1440, "1.778125"},
      // 32-bit division: the 64-bit quotient would round to 1.845018.
      {1000, 542, "1.845019"},
      {0, 1080, std::nullopt},
      {1920, 0, std::nullopt},
      {1920, -1080, std::nullopt},
      {-1920, 1080, std::nullopt},
      {nan, 1080, std::nullopt},
      {1920, nan, std::nullopt},
  };
  for (const Case& c : cases) {
    // std::to_string prints floats with six decimals, so the trace reads like "1920.000000 x
    // 1080.000000".
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(aspect_ratio_text(c.width, c.height), c.text);
  }
}

}  // namespace
}  // namespace kzm4
