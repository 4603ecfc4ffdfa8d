// Setting lines, the listing and word wrapping, checked against the exact texts.
#include "kzm4/console/setting_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buffer_streams.h"
#include "kzm4/presets.h"
#include "kzm4/settings.h"

namespace kzm4::console {
namespace {

using test::BufferStreams;
using test::Stream;
using test::Write;

// The exact key-name list that the refusal for a key binding prints after "expected a key name,
// one of".
constexpr const char* ALL_KEY_NAMES =
    "F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16, F17, F18, F19, F20, "
    "F21, F22, F23, F24, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, "
    "Y, Z, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, Backtick, Minus, Plus, Comma, Period, Semicolon, Slash, "
    "Backslash, LBracket, RBracket, Quote, Escape, Return, Space, Tab, Backspace, Delete, Insert, "
    "Home, End, PageUp, PageDown, Left, Right, Up, Down, Numpad0, Numpad1, Numpad2, Numpad3, "
    "Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9, NumpadPlus, NumpadMinus, NumpadStar, "
    "NumpadSlash, PrintScreen, Pause, CapsLock, NumLock, ScrollLock";

// Every setting at its default, as the launcher holds it after start-up.
Config defaults_config() {
  // Fills the game map with each setting's default; the other Config fields keep their default
  // values.
  Config config;
  for (const Setting& s : all_settings()) config.game[std::string(s.key)] = s.default_value;
  return config;
}

// Splits text on line feeds, keeping blank lines in the middle but making no empty entry after a
// trailing one; e.g. "a\n\nb\n" gives {"a", "", "b"}.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The space after the key stops "fullscreen" from matching a longer key that starts with it.
// Returns "" when no row matches and adds back the line feed that lines_of removed.
std::string listing_line(const Config& config, const std::string& key) {
  for (const std::string& line : lines_of(settings_listing(config, false))) {
    if (line.rfind("  " + key + " ", 0) == 0) return line + "\n";
  }
  return "";
}

// Each line that is refused gets at most one message; a line with an unknown key or no "=" is
// refused silently.
TEST(ApplySettingLine, StoresValidValuesAndExplainsRefusedOnes) {
  struct Case {
    std::string line;
    bool stored;
    std::string key;    // where the value lands when stored
    std::string value;  // the stored value
    std::string err;
  };
  // The cases show that Unicode spaces around key and value are trimmed, that keys and choices
  // match case and spelling exactly ("08" fails), that the value splits at the first "=", and that
  // window_width takes any text.
  const std::vector<Case> cases = {
      {"fullscreen = false", true, "fullscreen", "false", ""},
      {"\tfullscreen\u00a0=\u3000false\u2028 ", true, "fullscreen", "false", ""},
      {"fullscreen", false, "", "", ""},
      {"=true", false, "", "", ""},
      {"Fullscreen=true", false, "", "", ""},
      {"a=b=c", false, "", "", ""},
      {"fullscreen=TRUE", false, "", "", "fullscreen: expected true or false\n"},
      {"fullscreen=1", false, "", "", "fullscreen: expected true or false\n"},
      {"fullscreen=", false, "", "", "fullscreen: expected true or false\n"},
      {"present_effect=FSR", false, "", "",
       "present_effect: expected one of bilinear, cas, fsr, fsr2, fsr3\n"},
      {"present_effect=fsr", true, "present_effect", "fsr", ""},
      {"aspect_ratio=1.33", false, "", "",
       "aspect_ratio: expected one of -1, 0, 1.333333, 1.6, 2.370370, 2.388889, 2.4, 3.555556\n"},
      {"aspect_ratio=1.333333", true, "aspect_ratio", "1.333333", ""},
      {"d3d12_allow_variable_refresh_rate_and_tearing=yes", false, "", "",
       "d3d12_allow_variable_refresh_rate_and_tearing: expected one of false, true\n"},
      {"d3d12_allow_variable_refresh_rate_and_tearing=true", true,
       "d3d12_allow_variable_refresh_rate_and_tearing", "true", ""},
      {"monitor=7", false, "", "", "monitor: expected one of 0, 1, 2, 3\n"},
      {"monitor=3", true, "monitor", "3", ""},
      {"resolution_scale=9", false, "", "",
       "resolution_scale: expected one of 1, 2, 3, 4, 5, 6, 7, 8\n"},
      {"resolution_scale=08", false, "", "",
       "resolution_scale: expected one of 1, 2, 3, 4, 5, 6, 7, 8\n"},
      {"resolution_scale=8", true, "resolution_scale", "8", ""},
      {"bind_kzm4_debug=f5", false, "", "",
       std::string("bind_kzm4_debug: expected a key name, one of ") + ALL_KEY_NAMES + "\n"},
      {"bind_kzm4_debug=F5", true, "bind_kzm4_debug", "F5", ""},
      {"bind_kzm4_mark=F5", true, "bind_kzm4_mark", "F5", ""},
      {"window_width=abc", true, "window_width", "abc", ""},
      {"window_width=", true, "window_width", "", ""},
      {"window_width = 1=2 ", true, "window_width", "1=2", ""},
      {"stray=1", false, "", "", ""},
  };
  // Each case starts from the defaults plus window_width 640 and an unknown "stray" entry, which
  // must be kept, not refused or removed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Config config = defaults_config();
    config.game["window_width"] = "640";
    config.game["stray"] = "kept";
    // The expected config differs from the start only in the stored key.
    Config expected = config;
    if (c.stored) expected.game[c.key] = c.value;

    BufferStreams io;
    EXPECT_EQ(apply_setting_line(config, c.line, io), c.stored);
    EXPECT_EQ(config, expected);
    EXPECT_EQ(io.err(), c.err);
    EXPECT_EQ(io.out(), "");
    // A refusal must arrive as a single write.
    EXPECT_LE(io.writes().size(), 1u);
  }
}

// Applying a line to an empty map adds just that one entry.
TEST(ApplySettingLine, AddsAnEntryMissingFromTheMap) {
  Config config;
  BufferStreams io;
  EXPECT_TRUE(apply_setting_line(config, "skip_intro=false", io));
  EXPECT_EQ(config.game, (std::map<std::string, std::string>{{"skip_intro", "false"}}));
}

// The key is padded to 38 code points and the value to 8, each followed by a space, and a longer
// entry is never cut. E.g. "éé漢" is 3 code points, so 6 spaces follow it.
TEST(PrintSettings, RowLinesPadByCodePointsAndNeverCut) {
  struct Case {
    std::string key;
    std::string value;  // stored before listing
    std::string line;
  };
  // 12-character keys plus 26 spaces fill the 38-point key column.
  const std::string pad26(26, ' ');
  const std::vector<Case> cases = {
      {"fullscreen", "true", "  fullscreen" + std::string(28, ' ') + " true     on\n"},
      {"fullscreen", "TRUE", "  fullscreen" + std::string(28, ' ') + " TRUE     off\n"},
      {"fullscreen", "maybe", "  fullscreen" + std::string(28, ' ') + " maybe    off\n"},
      {"aspect_ratio", "-1", "  aspect_ratio" + pad26 + " -1       Auto (match the window)\n"},
      {"monitor", "7", "  monitor" + std::string(31, ' ') + " 7        7\n"},
      {"window_width", "0", "  window_width" + pad26 + " 0        0 [advanced]\n"},
      {"window_width", "12345678901234",
       "  window_width" + pad26 + " 12345678901234 12345678901234 [advanced]\n"},
      {"window_width", "éé漢", "  window_width" + pad26 + " éé漢      éé漢 [advanced]\n"},
      {"d3d12_allow_variable_refresh_rate_and_tearing", "false",
       "  d3d12_allow_variable_refresh_rate_and_tearing false    V-Sync\n"},
      {"d3d12_allow_variable_refresh_rate_and_tearing", "true",
       "  d3d12_allow_variable_refresh_rate_and_tearing true     Off (tearing / variable "
       "refresh)\n"},
      {"bind_kzm4_overlay", "Home",
       "  bind_kzm4_overlay" + std::string(21, ' ') + " Home     Home\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + "=" + c.value);
    Config config = defaults_config();
    config.game[c.key] = c.value;
    EXPECT_EQ(listing_line(config, c.key), c.line);
  }
}

// A key missing from the map is listed with its default, here cas.
TEST(PrintSettings, MissingEntryShowsTheDefault) {
  Config config = defaults_config();
  config.game.erase("present_effect");
  EXPECT_EQ(listing_line(config, "present_effect"),
            "  present_effect" + std::string(24, ' ') + " cas      CAS (sharpen)\n");
}

TEST(PrintSettings, GroupsInOrderWithHeadingsAndNoGapsBetweenRows) {
  Config config = defaults_config();
  std::vector<std::string> lines = lines_of(settings_listing(config, false));
  // 34 rows plus 8 lines: each of the four headings follows a blank line, so the listing begins
  // with a blank line.
  ASSERT_EQ(lines.size(), 34u + 8u);
  const std::vector<std::pair<std::size_t, std::string>> headings = {
      {1, "Display"},
      {11, "Graphics  [preset: Balanced]"},
      {25, "Input"},
      {32, "Debug (developer build only)"}};
  for (const auto& [at, text] : headings) {
    SCOPED_TRACE(text);
    EXPECT_EQ(lines[at - 1], "");
    EXPECT_EQ(lines[at], text);
  }
  EXPECT_EQ(lines[2].substr(0, 13), "  fullscreen ");
  EXPECT_EQ(lines[12].substr(0, 19), "  resolution_scale ");
  EXPECT_EQ(lines[26].substr(0, 16), "  input_backend ");
  EXPECT_EQ(lines[41].substr(0, 22), "  bind_kzm4_mib_beams ");
  std::size_t rows = 0;
  // Only row lines start with two spaces, so counting them counts the settings.
  for (const std::string& line : lines) rows += line.rfind("  ", 0) == 0;
  EXPECT_EQ(rows, 34u);
}

// The heading names the preset whose graphics values all match, or Custom; fullscreen is not part
// of that comparison.
TEST(PrintSettings, GraphicsHeadingNamesTheMatchingPresetOrCustom) {
  struct Case {
    std::string name;
    // A function pointer works here because every change is a captureless lambda.
    void (*change)(Config&);
    std::string heading;
  };
  const std::vector<Case> cases = {
      {"defaults", [](Config&) {}, "\nGraphics  [preset: Balanced]\n"},
      {"resolution_scale 4", [](Config& c) { c.game["resolution_scale"] = "4"; },
       "\nGraphics  [preset: Custom]\n"},
      {"Quality applied", [](Config& c) { apply_preset(c, "Quality"); },
       "\nGraphics  [preset: Quality]\n"},
      {"fullscreen off", [](Config& c) { c.game["fullscreen"] = "false"; },
       "\nGraphics  [preset: Balanced]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Config config = defaults_config();
    c.change(config);
    EXPECT_NE(settings_listing(config, false).find(c.heading), std::string::npos);
  }
}

// A help block is the row, the help text wrapped with a six-space indent, a "choices:" line where
// the setting has one, then one blank line; audio_mute has no choices line.
TEST(PrintSettings, HelpBlocksHoldHelpChoicesAndOneEmptyLine) {
  const std::string pad(24, ' ');
  const std::string present_effect_block =
      "  present_effect" + pad + " fsr2     FSR 2\n" +
      "      How the finished frame is fitted to your window. CAS sharpens at native\n"
      "      size; the FSR options upscale from a lower internal resolution.\n"
      "      Everything except Bilinear needs a FidelityFX build, which the compiler\n"
      "      cannot produce when the install path contains non-ASCII characters.\n"
      "      choices: bilinear, cas, fsr, fsr2, fsr3\n"
      "\n";
  const std::string audio_mute_block = "  audio_mute" + std::string(28, ' ') + " false    off\n" +
                                       "      Silences all game sound.\n"
                                       "\n";
  Config config = defaults_config();
  config.game["present_effect"] = "fsr2";
  std::string listing = settings_listing(config, true);

  std::size_t at = listing.find("  present_effect ");
  ASSERT_NE(at, std::string::npos);
  // The block runs up to native_2x_msaa, the row listed right after present_effect.
  EXPECT_EQ(listing.substr(at, listing.find("  native_2x_msaa ") - at), present_effect_block);
  at = listing.find("  audio_mute ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(listing.substr(at, listing.find("  hid_sdl_directinput ") - at), audio_mute_block);

  // The help text's own quotes reach the user, and the last block ends the listing.
  EXPECT_NE(listing.find("\"Keep 16:9\""), std::string::npos);
  // The listing ends with the last help sentence and one blank line.
  EXPECT_EQ(listing.substr(listing.size() - 3), ".\n\n");
}

TEST(PrintSettings, HelpListingHasEveryRowWithTheLastBlockClosingIt) {
  const std::string listing = settings_listing(defaults_config(), true);
  std::vector<std::string> keys;
  for (const std::string& line : lines_of(listing)) {
    // Row lines start with exactly two spaces; help lines have six, so the third-character test
    // drops them.
    if (line.size() > 2 && line.rfind("  ", 0) == 0 && line[2] != ' ') {
      keys.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
  }
  std::vector<std::string> expected;
  for (const Setting& s : all_settings()) expected.emplace_back(s.key);
  // The help listing shows every setting once, in all_settings order.
  EXPECT_EQ(keys, expected);

  const std::string last_block =
      "  bind_kzm4_mib_beams" + std::string(19, ' ') + " End      End\n" +
      "      On the MIB stage, turns the stage's light beams off and on - the switch\n"
      "      the E3 demo had on the second controller (RT + R3). They start on.\n"
      "\n";
  ASSERT_GE(listing.size(), last_block.size());
  EXPECT_EQ(listing.substr(listing.size() - last_block.size()), last_block);
}

// The whole listing goes out in one write to standard output.
TEST(PrintSettings, WritesTheListingInOneWrite) {
  BufferStreams io;
  print_settings(defaults_config(), true, io);
  ASSERT_EQ(io.writes().size(), 1u);
  EXPECT_EQ(io.writes()[0], (Write{Stream::Out, settings_listing(defaults_config(), true)}));
}

// Content after the six-space indent is held to 72 code points. Nine seven-letter words take 63 +
// 8 = 71, so the hundred words fill 11 lines of nine, plus one.
TEST(WrapText, FillsGreedilyToSeventyTwoCodePoints) {
  std::string hundred;
  // Every third word starts after a line feed, so line feeds in the text are treated as plain
  // spaces.
  for (int i = 0; i < 100; ++i) hundred += (i % 3 == 0 ? "\n" : " ") + std::string("abcdefg");
  std::vector<std::string> lines = wrap_text(hundred);
  ASSERT_EQ(lines.size(), 12u);
  std::string nine_words = "      abcdefg";
  for (int i = 1; i < 9; ++i) nine_words += " abcdefg";
  for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(lines[i], nine_words) << i;
  EXPECT_EQ(lines[11], "      abcdefg");

  // A word longer than the limit stays whole on its own line.
  const std::string long_word(80, 'x');
  EXPECT_EQ(wrap_text(long_word), std::vector<std::string>{"      " + long_word});
  EXPECT_EQ(wrap_text("a " + long_word + " b"),
            (std::vector<std::string>{"      a", "      " + long_word, "      b"}));

  // Nine words of seven two-byte letters are 71 code points but 134 bytes: still one line.
  std::string wide;
  // Ten words: nine fit the first line by code points, and the tenth moves to the second.
  for (int i = 0; i < 10; ++i) wide += "ééééééé ";
  std::vector<std::string> wide_lines = wrap_text(wide);
  ASSERT_EQ(wide_lines.size(), 2u);
  EXPECT_EQ(wide_lines[1], "      ééééééé");

  // 71 + 1 + 1 = 73 points breaks the line, while 70 + 2 = 72 still fits.
  EXPECT_EQ(wrap_text(std::string(71, 'y') + " z"),
            (std::vector<std::string>{"      " + std::string(71, 'y'), "      z"}));
  EXPECT_EQ(wrap_text(std::string(70, 'y') + " z"),
            std::vector<std::string>{"      " + std::string(70, 'y') + " z"});
  // Leading, trailing and Unicode whitespace collapse to single spaces.
  EXPECT_EQ(wrap_text("  one\u3000\u00a0two\t\n"), std::vector<std::string>{"      one two"});
  EXPECT_TRUE(wrap_text("").empty());
  // Whitespace-only text, like empty text, yields no lines.
  EXPECT_TRUE(wrap_text(" \t\n\u2003 ").empty());
}

}  // namespace
}  // namespace kzm4::console
