// The frame's keys: GLFW's key codes by role and by name. Keys the launcher can bind get the
// names it knows; every other key gets a name of its own, which then cannot be bound.
#include <GLFW/glfw3.h>

#include <array>
#include <string>

#include "kzm4/gui/frame.h"

namespace kzm4::gui {

namespace {

struct KeyCode {
  int code;
  Key key;
  const char* name;
};

constexpr KeyCode KEY_CODES[] = {
    {GLFW_KEY_ESCAPE, Key::Escape, "Escape"},
    {GLFW_KEY_DOWN, Key::Down, "Down"},
    {GLFW_KEY_LEFT, Key::Left, "Left"},
    {GLFW_KEY_RIGHT, Key::Right, "Right"},
    {GLFW_KEY_UP, Key::Up, "Up"},
    {GLFW_KEY_TAB, Key::Tab, "Tab"},
    {GLFW_KEY_BACKSPACE, Key::Backspace, "Backspace"},
    {GLFW_KEY_ENTER, Key::Enter, "Return"},
    {GLFW_KEY_KP_ENTER, Key::Enter, "Return"},
    {GLFW_KEY_SPACE, Key::Space, "Space"},
    {GLFW_KEY_INSERT, Key::Insert, "Insert"},
    {GLFW_KEY_DELETE, Key::Delete, "Delete"},
    {GLFW_KEY_HOME, Key::Home, "Home"},
    {GLFW_KEY_END, Key::End, "End"},
    {GLFW_KEY_PAGE_UP, Key::PageUp, "PageUp"},
    {GLFW_KEY_PAGE_DOWN, Key::PageDown, "PageDown"},
    {GLFW_KEY_COMMA, Key::Comma, "Comma"},
    {GLFW_KEY_BACKSLASH, Key::Backslash, "Backslash"},
    {GLFW_KEY_SLASH, Key::Slash, "Slash"},
    {GLFW_KEY_LEFT_BRACKET, Key::LeftBracket, "LBracket"},
    {GLFW_KEY_RIGHT_BRACKET, Key::RightBracket, "RBracket"},
    {GLFW_KEY_GRAVE_ACCENT, Key::Backtick, "Backtick"},
    {GLFW_KEY_MINUS, Key::Minus, "Minus"},
    {GLFW_KEY_PERIOD, Key::Period, "Period"},
    {GLFW_KEY_EQUAL, Key::Equals, "Equals"},
    {GLFW_KEY_SEMICOLON, Key::Semicolon, "Semicolon"},
    {GLFW_KEY_APOSTROPHE, Key::Quote, "Quote"},
    {GLFW_KEY_0, Key::Num0, "0"},
    {GLFW_KEY_1, Key::Num1, "1"},
    {GLFW_KEY_2, Key::Num2, "2"},
    {GLFW_KEY_3, Key::Num3, "3"},
    {GLFW_KEY_4, Key::Num4, "4"},
    {GLFW_KEY_5, Key::Num5, "5"},
    {GLFW_KEY_6, Key::Num6, "6"},
    {GLFW_KEY_7, Key::Num7, "7"},
    {GLFW_KEY_8, Key::Num8, "8"},
    {GLFW_KEY_9, Key::Num9, "9"},
    {GLFW_KEY_KP_0, Key::Other, "Numpad0"},
    {GLFW_KEY_KP_1, Key::Other, "Numpad1"},
    {GLFW_KEY_KP_2, Key::Other, "Numpad2"},
    {GLFW_KEY_KP_3, Key::Other, "Numpad3"},
    {GLFW_KEY_KP_4, Key::Other, "Numpad4"},
    {GLFW_KEY_KP_5, Key::Other, "Numpad5"},
    {GLFW_KEY_KP_6, Key::Other, "Numpad6"},
    {GLFW_KEY_KP_7, Key::Other, "Numpad7"},
    {GLFW_KEY_KP_8, Key::Other, "Numpad8"},
    {GLFW_KEY_KP_9, Key::Other, "Numpad9"},
    {GLFW_KEY_KP_ADD, Key::Other, "NumpadPlus"},
    {GLFW_KEY_KP_SUBTRACT, Key::Other, "NumpadMinus"},
    {GLFW_KEY_KP_MULTIPLY, Key::Other, "NumpadStar"},
    {GLFW_KEY_KP_DIVIDE, Key::Other, "NumpadSlash"},
    {GLFW_KEY_KP_DECIMAL, Key::Other, "NumpadDecimal"},
    {GLFW_KEY_KP_EQUAL, Key::Other, "NumpadEquals"},
    {GLFW_KEY_PRINT_SCREEN, Key::Other, "PrintScreen"},
    {GLFW_KEY_PAUSE, Key::Other, "Pause"},
    {GLFW_KEY_CAPS_LOCK, Key::Other, "CapsLock"},
    {GLFW_KEY_NUM_LOCK, Key::Other, "NumLock"},
    {GLFW_KEY_SCROLL_LOCK, Key::Other, "ScrollLock"},
    {GLFW_KEY_MENU, Key::Other, "Menu"},
    {GLFW_KEY_WORLD_1, Key::Other, "World1"},
    {GLFW_KEY_WORLD_2, Key::Other, "World2"},
    {GLFW_KEY_LEFT_SHIFT, Key::Other, nullptr},
    {GLFW_KEY_RIGHT_SHIFT, Key::Other, nullptr},
    {GLFW_KEY_LEFT_CONTROL, Key::Other, nullptr},
    {GLFW_KEY_RIGHT_CONTROL, Key::Other, nullptr},
    {GLFW_KEY_LEFT_ALT, Key::Other, nullptr},
    {GLFW_KEY_RIGHT_ALT, Key::Other, nullptr},
    {GLFW_KEY_LEFT_SUPER, Key::Other, nullptr},
    {GLFW_KEY_RIGHT_SUPER, Key::Other, nullptr},
    {GLFW_KEY_UNKNOWN, Key::Other, "Unknown"},
};

}  // namespace

std::optional<KeyEvent> key_event_for(int glfw_key, bool pressed, bool repeat) {
  KeyEvent event;
  event.pressed = pressed;
  event.repeat = repeat;
  event.code = glfw_key;
  if (glfw_key >= GLFW_KEY_A && glfw_key <= GLFW_KEY_Z) {
    event.name = std::string(1, static_cast<char>('A' + (glfw_key - GLFW_KEY_A)));
    return event;
  }
  if (glfw_key >= GLFW_KEY_F1 && glfw_key <= GLFW_KEY_F25) {
    event.name = "F" + std::to_string(glfw_key - GLFW_KEY_F1 + 1);
    return event;
  }
  for (const KeyCode& k : KEY_CODES) {
    if (k.code != glfw_key) continue;
    if (k.name == nullptr) return std::nullopt;
    event.key = k.key;
    event.name = k.name;
    return event;
  }
  event.name = "Key" + std::to_string(glfw_key);
  return event;
}

}  // namespace kzm4::gui
