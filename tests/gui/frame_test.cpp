// The frame: its key table, fonts at the display's scale and glyphs from the system's fonts,
// and frames that draw nothing new when nothing happened.
#include <imgui.h>

#include <map>
#include <set>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <imstb_truetype.h>

#include "gui_fixture.h"
#include "kzm4/keys.h"
#include "platform/fonts.h"
#include "platform/fs.h"

namespace kzm4::gui::test {
namespace {

// Whether any font file of the system draws `c`.
bool system_draws(char32_t c) {
  // Asks the platform for the font files it would use for `c` alone, then checks each in turn; the
  // first face that really maps `c` to a glyph ends the search with true.
  for (const platform::FontFile& file : platform::system_fonts_for({c})) {
    auto bytes = platform::read_file(file.path);
    // A file that cannot be read is skipped, so one unreadable font does not hide a later file
    // that draws `c`.
    if (!bytes) continue;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.value().data());
    stbtt_fontinfo info;
    // A font file may hold several faces; `file.index` picks one, and a negative offset means that
    // face is not in the file, so the file is skipped.
    int offset = stbtt_GetFontOffsetForIndex(data, file.index);
    // Glyph index 0 is the font's missing-glyph shape, so only a nonzero index counts as drawing
    // `c`.
    if (offset >= 0 && stbtt_InitFont(&info, data, offset) &&
        stbtt_FindGlyphIndex(&info, static_cast<int>(c)) != 0) {
      return true;
    }
  }
  // Reached when no listed file maps `c`, including when the platform lists none.
  return false;
}

// Each code must give an event with the expected name, while only some names may be bound: F25,
// Escape, NumpadEquals, World1 and Unknown are named but refused, and Equals is bound as "Plus".
TEST(KeyTable, NamesEveryKeyAndBindsOnlyTheKnownOnes) {
  struct Case {
    int code;
    const char* name;
    const char* bound;  // null: refused
  } cases[] = {
      {GLFW_KEY_A, "A", "A"},
      {GLFW_KEY_M, "M", "M"},
      {GLFW_KEY_F12, "F12", "F12"},
      {GLFW_KEY_F25, "F25", nullptr},
      {GLFW_KEY_ENTER, "Return", "Return"},
      {GLFW_KEY_KP_ENTER, "Return", "Return"},
      {GLFW_KEY_EQUAL, "Equals", "Plus"},
      {GLFW_KEY_MINUS, "Minus", "Minus"},
      {GLFW_KEY_0, "0", "0"},
      {GLFW_KEY_BACKSLASH, "Backslash", "Backslash"},
      {GLFW_KEY_RIGHT_BRACKET, "RBracket", "RBracket"},
      {GLFW_KEY_KP_9, "Numpad9", "Numpad9"},
      {GLFW_KEY_PAUSE, "Pause", "Pause"},
      {GLFW_KEY_ESCAPE, "Escape", nullptr},
      {GLFW_KEY_KP_EQUAL, "NumpadEquals", nullptr},
      {GLFW_KEY_WORLD_1, "World1", nullptr},
      {GLFW_KEY_UNKNOWN, "Unknown", nullptr},
  };
  // Every case is a press (the second argument true) with the third argument false.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto event = key_event_for(c.code, true, false);
    // ASSERT ends the test here, because the lines below dereference the event.
    ASSERT_TRUE(event);
    EXPECT_EQ(event->name, c.name);
    EXPECT_EQ(event->code, c.code);
    // The bound name can differ from the event's name: Equals gives "Plus", and Enter and the
    // keypad Enter both give "Return".
    auto bound = bindable_key_name(*event);
    if (c.bound) {
      EXPECT_EQ(bound, std::optional<std::string_view>(c.bound));
    } else {
      EXPECT_FALSE(bound);
    }
  }
  // A modifier pressed alone gives no event at all, so it can never be named or bound; one left
  // and one right key of each kind are sampled here.
  for (int modifier :
       {GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_CONTROL, GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_SUPER}) {
    EXPECT_FALSE(key_event_for(modifier, true, false));
  }
}

// Walks every code from GLFW_KEY_UNKNOWN to GLFW_KEY_LAST, including the codes GLFW leaves unused,
// and checks each name against the table written out here.
TEST(KeyTable, EveryKeyCodeHasItsOwnName) {
  // Written out apart from the frame's table, so that two names swapped there show here.
  const std::map<int, std::string> named = {
      {GLFW_KEY_SPACE, "Space"},
      {GLFW_KEY_APOSTROPHE, "Quote"},
      {GLFW_KEY_COMMA, "Comma"},
      {GLFW_KEY_MINUS, "Minus"},
      {GLFW_KEY_PERIOD, "Period"},
      {GLFW_KEY_SLASH, "Slash"},
      {GLFW_KEY_0, "0"},
      {GLFW_KEY_1, "1"},
      {GLFW_KEY_2, "2"},
      {GLFW_KEY_3, "3"},
      {GLFW_KEY_4, "4"},
      {GLFW_KEY_5, "5"},
      {GLFW_KEY_6, "6"},
      {GLFW_KEY_7, "7"},
      {GLFW_KEY_8, "8"},
      {GLFW_KEY_9, "9"},
      {GLFW_KEY_SEMICOLON, "Semicolon"},
      {GLFW_KEY_EQUAL, "Equals"},
      {GLFW_KEY_LEFT_BRACKET, "LBracket"},
      {GLFW_KEY_BACKSLASH, "Backslash"},
      {GLFW_KEY_RIGHT_BRACKET, "RBracket"},
      {GLFW_KEY_GRAVE_ACCENT, "Backtick"},
      {GLFW_KEY_WORLD_1, "World1"},
      {GLFW_KEY_WORLD_2, "World2"},
      {GLFW_KEY_ESCAPE, "Escape"},
      {GLFW_KEY_ENTER, "Return"},
      {GLFW_KEY_TAB, "Tab"},
      {GLFW_KEY_BACKSPACE, "Backspace"},
      {GLFW_KEY_INSERT, "Insert"},
      {GLFW_KEY_DELETE, "Delete"},
      {GLFW_KEY_RIGHT, "Right"},
      {GLFW_KEY_LEFT, "Left"},
      {GLFW_KEY_DOWN, "Down"},
      {GLFW_KEY_UP, "Up"},
      {GLFW_KEY_PAGE_UP, "PageUp"},
      {GLFW_KEY_PAGE_DOWN, "PageDown"},
      {GLFW_KEY_HOME, "Home"},
      {GLFW_KEY_END, "End"},
      {GLFW_KEY_CAPS_LOCK, "CapsLock"},
      {GLFW_KEY_SCROLL_LOCK, "ScrollLock"},
      {GLFW_KEY_NUM_LOCK, "NumLock"},
      {GLFW_KEY_PRINT_SCREEN, "PrintScreen"},
      {GLFW_KEY_PAUSE, "Pause"},
      {GLFW_KEY_KP_0, "Numpad0"},
      {GLFW_KEY_KP_1, "Numpad1"},
      {GLFW_KEY_KP_2, "Numpad2"},
      {GLFW_KEY_KP_3, "Numpad3"},
      {GLFW_KEY_KP_4, "Numpad4"},
      {GLFW_KEY_KP_5, "Numpad5"},
      {GLFW_KEY_KP_6, "Numpad6"},
      {GLFW_KEY_KP_7, "Numpad7"},
      {GLFW_KEY_KP_8, "Numpad8"},
      {GLFW_KEY_KP_9, "Numpad9"},
      {GLFW_KEY_KP_DECIMAL, "NumpadDecimal"},
      {GLFW_KEY_KP_DIVIDE, "NumpadSlash"},
      {GLFW_KEY_KP_MULTIPLY, "NumpadStar"},
      {GLFW_KEY_KP_SUBTRACT, "NumpadMinus"},
      {GLFW_KEY_KP_ADD, "NumpadPlus"},
      {GLFW_KEY_KP_ENTER, "Return"},
      {GLFW_KEY_KP_EQUAL, "NumpadEquals"},
      {GLFW_KEY_MENU, "Menu"},
      {GLFW_KEY_UNKNOWN, "Unknown"},
  };
  // The eight modifier codes are the only ones expected to give no event.
  const std::set<int> modifiers = {
      GLFW_KEY_LEFT_SHIFT,  GLFW_KEY_LEFT_CONTROL,  GLFW_KEY_LEFT_ALT,  GLFW_KEY_LEFT_SUPER,
      GLFW_KEY_RIGHT_SHIFT, GLFW_KEY_RIGHT_CONTROL, GLFW_KEY_RIGHT_ALT, GLFW_KEY_RIGHT_SUPER,
  };
  // GLFW_KEY_UNKNOWN is -1, so the loop also covers the "Unknown" entry of the table.
  for (int code = GLFW_KEY_UNKNOWN; code <= GLFW_KEY_LAST; ++code) {
    SCOPED_TRACE(code);
    auto event = key_event_for(code, true, false);
    if (modifiers.contains(code)) {
      EXPECT_FALSE(event);
      continue;
    }
    ASSERT_TRUE(event);
    // A code with no name of its own falls back to "Key" and its number: code 100, which GLFW
    // leaves unused, must be named "Key100".
    std::string expected = "Key" + std::to_string(code);
    if (code >= GLFW_KEY_A && code <= GLFW_KEY_Z) {
      // A to Z are consecutive codes, so GLFW_KEY_A + 12 gives "M".
      expected = std::string(1, static_cast<char>('A' + code - GLFW_KEY_A));
    } else if (code >= GLFW_KEY_F1 && code <= GLFW_KEY_F25) {
      // F1 to F25 are consecutive too: GLFW_KEY_F1 + 11 gives "F12".
      expected = "F" + std::to_string(code - GLFW_KEY_F1 + 1);
    } else if (auto it = named.find(code); it != named.end()) {
      expected = it->second;
    }
    EXPECT_EQ(event->name, expected);
    // Only Escape and Equals carry a Key of their own; every other code, Enter included, is
    // Key::Other.
    EXPECT_EQ(event->key, code == GLFW_KEY_ESCAPE  ? Key::Escape
                          : code == GLFW_KEY_EQUAL ? Key::Equals
                                                   : Key::Other);
  }
}

// Every name in KEY_NAMES except Escape must come from at least one key code, and no key may be
// bound under a name outside KEY_NAMES.
TEST(KeyTable, EveryKeyNameButEscapeIsBoundFromAKey) {
  std::set<std::string_view> bound;
  for (int code = GLFW_KEY_UNKNOWN; code <= GLFW_KEY_LAST; ++code) {
    auto event = key_event_for(code, true, false);
    // No event: a modifier key.
    if (!event) continue;
    // The set keeps each bound name once, so Enter and the keypad Enter count as one "Return".
    if (auto name = bindable_key_name(*event)) bound.insert(*name);
  }
  for (std::string_view name : KEY_NAMES) {
    if (name == "Escape") continue;  // it cancels the capture
    // erase returns 1 only if some code gave this name, and removing it leaves in `bound` just the
    // names KEY_NAMES lacks.
    EXPECT_EQ(bound.erase(name), 1u) << name << " comes from no key";
  }
  // Anything left here was bound under a name that KEY_NAMES does not hold.
  EXPECT_EQ(bound, std::set<std::string_view>{}) << "bound under names that are no key names";
}

// Lays out the same folder in the same window size at scale one and at scale two, then compares
// fonts, scales and widget positions.
TEST(Frame, PointsKeepTheirSizeAtScaleTwo) {
  TempDir dir("kzm4-gui-scale");
  std::vector<Widget> at_one;
  float font_at_one = 0;
  {
    Headless h({640, 600}, 1.0f);
    LauncherApp app(dir.path());
    h.step(app, 3);
    at_one = h.widgets();
    // FontSize is the size the font was rasterized at, in pixels.
    font_at_one = h.frame().body_font()->FontSize;
  }
  Headless h({640, 600}, 2.0f);
  LauncherApp app(dir.path());
  h.step(app, 3);
  // Rasterized at twice the pixels, drawn at the same size in points.
  EXPECT_FLOAT_EQ(h.frame().body_font()->FontSize, 2 * font_at_one);
  // A font rasterized at twice the size and drawn at half scale comes out at the scale-one size: 2
  // x 0.5 = 1.
  EXPECT_FLOAT_EQ(ImGui::GetIO().FontGlobalScale, 0.5f);
  EXPECT_FLOAT_EQ(ImGui::GetIO().DisplayFramebufferScale.x, 2.0f);
  // Equal counts let the two lists be compared index by index, widget against widget.
  ASSERT_EQ(h.widgets().size(), at_one.size());
  for (std::size_t i = 0; i < at_one.size(); ++i) {
    SCOPED_TRACE(at_one[i].label);
    // Left edge and bottom edge are compared within one point.
    EXPECT_NEAR(h.widgets()[i].rect.x0, at_one[i].rect.x0, 1.0);
    EXPECT_NEAR(h.widgets()[i].rect.y1, at_one[i].rect.y1, 1.0);
  }
}

// WindowScale sets the minimum window size in pixels, the size in points times the scale, only
// when the scale changes, and follow reports whether it did.
TEST(WindowScale, TheMinimumSizeIsSetInPixelsAtEveryNewScale) {
  std::vector<std::pair<int, int>> set;
  // The callback records every size set, for the step to compare.
  WindowScale scale({520, 420}, [&](int width, int height) { set.emplace_back(width, height); });
  using Pixels = std::vector<std::pair<int, int>>;
  const struct {
    const char* name;
    float scale;
    Pixels set;
  } steps[] = {
      {"the window opens", 1.0f, {{520, 420}}},
      {"the next frame", 1.0f, {}},
      {"to a monitor at 200%", 2.0f, {{1040, 840}}},
      {"and its next frame", 2.0f, {}},
      {"150%", 1.5f, {{780, 630}}},
      {"125%", 1.25f, {{650, 525}}},
      {"175%", 1.75f, {{910, 735}}},
      {"back at 100%", 1.0f, {{520, 420}}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // Cleared so that each step sees only the sizes set during its own follow.
    set.clear();
    // follow returns true exactly when it set a size; the first call sets one even at scale 1.0,
    // and 1.75 gives 520 x 1.75 = 910 by 420 x 1.75 = 735.
    EXPECT_EQ(scale.follow(step.scale), !step.set.empty());
    EXPECT_EQ(set, step.set);
    EXPECT_FLOAT_EQ(scale.scale(), step.scale);
  }
}

// On four tabs, two more frames after four settling ones must draw exactly what was drawn before.
TEST(Frame, AFrameWithNothingNewDrawsNothingNew) {
  TempDir dir("kzm4-gui-idle");
  Headless h;
  LauncherApp app(dir.path());
  for (Tab tab : {Tab::Display, Tab::Graphics, Tab::Input, Tab::Paths}) {
    SCOPED_TRACE(static_cast<int>(tab));
    app.tab = tab;
    h.step(app, 4);
    // The digest sums up everything drawn in the last frame, so equal digests mean nothing new was
    // drawn.
    std::uint64_t settled = h.draw_digest();
    h.step(app, 2);
    EXPECT_EQ(h.draw_digest(), settled);
  }
}

// At 520 x 420, the minimum size WindowScale sets at scale 1.0, the footer's Reset button must lie
// within the window on every tab.
TEST(Frame, TheSmallestWindowStillShowsTheFooter) {
  TempDir dir("kzm4-gui-small");
  Headless h({520, 420});
  LauncherApp app(dir.path());
  app.config.dev_exe = "dev.exe";
  for (Tab tab : {Tab::Display, Tab::Graphics, Tab::Input, Tab::Debug, Tab::Paths}) {
    app.tab = tab;
    h.step(app, 3);
    const Widget* reset = h.find(WidgetKind::Button, "Reset to defaults");
    ASSERT_NE(reset, nullptr);
    // The bottom edge of the button lies inside the window height, and the next line checks its
    // right edge against the width.
    EXPECT_LE(reset->rect.y1, 420);
    EXPECT_LE(reset->rect.x1, 520);
  }
}

TEST(Frame, GlyphsTheFontsLackComeFromTheSystem) {
  TempDir dir("kzm4-gui-glyphs");
  Headless h;
  LauncherApp app(dir.path());
  // The path mixes Latin, Cyrillic and CJK letters with a character beyond the BMP, so the font
  // must gain glyphs it lacks.
  app.config.lean_exe = "C:\\Spiele\\é Ж 游戏 \xF0\x9F\x8E\xAE\\kzm4retail.exe";
  app.tab = Tab::Paths;
  h.step(app, 2);
  // After two frames the fonts must already have been rebuilt for the path's characters.
  ASSERT_FALSE(h.frame().fonts_outdated());
  ImFont* font = h.frame().body_font();
  // DejaVu draws the Latin and Cyrillic letters itself.
  EXPECT_NE(font->FindGlyphNoFallback(U'é'), nullptr);
  EXPECT_NE(font->FindGlyphNoFallback(U'Ж'), nullptr);
  // Every run has a CJK font: the system's, or under wine the one the test session puts into
  // the prefix.
  ASSERT_TRUE(system_draws(U'游')) << "no system font for CJK";
  EXPECT_NE(font->FindGlyphNoFallback(U'游'), nullptr);
  EXPECT_NE(font->FindGlyphNoFallback(U'戏'), nullptr);
  // Only the glyphs asked for: the atlas holds no whole CJK table.
  EXPECT_EQ(font->FindGlyphNoFallback(U'中'), nullptr);
}

}  // namespace
}  // namespace kzm4::gui::test
