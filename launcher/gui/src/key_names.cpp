// The frame's keys: GLFW's key codes by name, and the two roles the launcher tells apart. A key
// that a setting can hold has the name KEY_NAMES gives it, all but the equals key, which binds
// as Plus; every other key gets a name of its own, which then cannot be bound.
#include <GLFW/glfw3.h>

#include <string>

#include "kzm4/gui/frame.h"

namespace kzm4::gui {

namespace {

struct KeyCode {
  int code;
  const char* name;  // null: a modifier, never a press of its own
};

// Letters and function keys are named by rule.
constexpr KeyCode KEY_CODES[] = {
    {GLFW_KEY_ESCAPE, "Escape"},
    {GLFW_KEY_DOWN, "Down"},
    {GLFW_KEY_LEFT, "Left"},
    {GLFW_KEY_RIGHT, "Right"},
    {GLFW_KEY_UP, "Up"},
    {GLFW_KEY_TAB, "Tab"},
    {GLFW_KEY_BACKSPACE, "Backspace"},
    {GLFW_KEY_ENTER, "Return"},
    {GLFW_KEY_KP_ENTER, "Return"},
    {GLFW_KEY_SPACE, "Space"},
    {GLFW_KEY_INSERT, "Insert"},
    {GLFW_KEY_DELETE, "Delete"},
    {GLFW_KEY_HOME, "Home"},
    {GLFW_KEY_END, "End"},
    {GLFW_KEY_PAGE_UP, "PageUp"},
    {GLFW_KEY_PAGE_DOWN, "PageDown"},
    {GLFW_KEY_COMMA, "Comma"},
    {GLFW_KEY_BACKSLASH, "Backslash"},
    {GLFW_KEY_SLASH, "Slash"},
    {GLFW_KEY_LEFT_BRACKET, "LBracket"},
    {GLFW_KEY_RIGHT_BRACKET, "RBracket"},
    {GLFW_KEY_GRAVE_ACCENT, "Backtick"},
    {GLFW_KEY_MINUS, "Minus"},
    {GLFW_KEY_PERIOD, "Period"},
    {GLFW_KEY_EQUAL, "Equals"},
    {GLFW_KEY_SEMICOLON, "Semicolon"},
    {GLFW_KEY_APOSTROPHE, "Quote"},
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
    {GLFW_KEY_KP_ADD, "NumpadPlus"},
    {GLFW_KEY_KP_SUBTRACT, "NumpadMinus"},
    {GLFW_KEY_KP_MULTIPLY, "NumpadStar"},
    {GLFW_KEY_KP_DIVIDE, "NumpadSlash"},
    {GLFW_KEY_KP_DECIMAL, "NumpadDecimal"},
    {GLFW_KEY_KP_EQUAL, "NumpadEquals"},
    {GLFW_KEY_PRINT_SCREEN, "PrintScreen"},
    {GLFW_KEY_PAUSE, "Pause"},
    {GLFW_KEY_CAPS_LOCK, "CapsLock"},
    {GLFW_KEY_NUM_LOCK, "NumLock"},
    {GLFW_KEY_SCROLL_LOCK, "ScrollLock"},
    {GLFW_KEY_MENU, "Menu"},
    {GLFW_KEY_WORLD_1, "World1"},
    {GLFW_KEY_WORLD_2, "World2"},
    {GLFW_KEY_LEFT_SHIFT, nullptr},
    {GLFW_KEY_RIGHT_SHIFT, nullptr},
    {GLFW_KEY_LEFT_CONTROL, nullptr},
    {GLFW_KEY_RIGHT_CONTROL, nullptr},
    {GLFW_KEY_LEFT_ALT, nullptr},
    {GLFW_KEY_RIGHT_ALT, nullptr},
    {GLFW_KEY_LEFT_SUPER, nullptr},
    {GLFW_KEY_RIGHT_SUPER, nullptr},
    {GLFW_KEY_UNKNOWN, "Unknown"},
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
    if (glfw_key == GLFW_KEY_ESCAPE) event.key = Key::Escape;
    if (glfw_key == GLFW_KEY_EQUAL) event.key = Key::Equals;
    event.name = k.name;
    return event;
  }
  event.name = "Key" + std::to_string(glfw_key);
  return event;
}

}  // namespace kzm4::gui
