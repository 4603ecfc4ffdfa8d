// The key names a binding may hold, the keys the runtime keeps for itself, and who uses a key.
#include "kzm4/keys.h"

#include "kzm4/settings.h"

namespace kzm4 {

// The key names a binding may hold, compared exactly and case-sensitively by key_owner. The size
// 105 matches the fifteen rows of seven names; one name too many fails to compile, while one too
// few leaves an empty view at the end. Every Key row default in settings.cpp (F5, F6, F8, F9, F11,
// Home, End) is in this list.
const std::array<std::string_view, 105> KEY_NAMES = {
    "F1",         "F2",          "F3",          "F4",      "F5",        "F6",         "F7",
    "F8",         "F9",          "F10",         "F11",     "F12",       "F13",        "F14",
    "F15",        "F16",         "F17",         "F18",     "F19",       "F20",        "F21",
    "F22",        "F23",         "F24",         "A",       "B",         "C",          "D",
    "E",          "F",           "G",           "H",       "I",         "J",          "K",
    "L",          "M",           "N",           "O",       "P",         "Q",          "R",
    "S",          "T",           "U",           "V",       "W",         "X",          "Y",
    "Z",          "0",           "1",           "2",       "3",         "4",          "5",
    "6",          "7",           "8",           "9",       "Backtick",  "Minus",      "Plus",
    "Comma",      "Period",      "Semicolon",   "Slash",   "Backslash", "LBracket",   "RBracket",
    "Quote",      "Escape",      "Return",      "Space",   "Tab",       "Backspace",  "Delete",
    "Insert",     "Home",        "End",         "PageUp",  "PageDown",  "Left",       "Right",
    "Up",         "Down",        "Numpad0",     "Numpad1", "Numpad2",   "Numpad3",    "Numpad4",
    "Numpad5",    "Numpad6",     "Numpad7",     "Numpad8", "Numpad9",   "NumpadPlus", "NumpadMinus",
    "NumpadStar", "NumpadSlash", "PrintScreen", "Pause",   "CapsLock",  "NumLock",    "ScrollLock",
};

// The outer braces belong to std::array and the inner ones to its built-in array. Each entry pairs
// a name from KEY_NAMES with the text key_owner returns for it. None of the debug binding defaults
// use these four keys.
const std::array<ReservedKey, 4> RESERVED_KEYS = {{
    {"F3", "the runtime's debug overlay"},
    {"F4", "the runtime's settings overlay"},
    {"F7", "the runtime's achievements overlay"},
    {"Backtick", "the runtime's console"},
}};

// Reports who else holds key_name: a reserved key first, then any other Key row whose current
// value equals it. Returns nullopt when the key is free. Debug bindings are checked even when
// use_dev is off, because all_settings always includes them. With defaults, choosing "F5" for
// bind_kzm4_mark returns "Debug tab key", and "F3" returns the debug overlay text.
std::optional<std::string> key_owner(const Config& config, std::string_view setting_key,
                                     std::string_view key_name) {
  // The runtime's own keys win over any binding, so the warning names what the game will do.
  for (const ReservedKey& reserved : RESERVED_KEYS) {
    if (reserved.key == key_name) return std::string(reserved.owner);
  }
  for (const Setting& row : all_settings()) {
    // The row being edited is skipped, so re-choosing its own key is not reported as a clash.
    if (row.kind != SettingKind::Key || row.key == setting_key) continue;
    // current_value falls back to the row default, so a binding never written to config.game still
    // counts. The first match in all_settings order wins.
    if (current_value(config, row) == key_name) return std::string(row.label);
  }
  return std::nullopt;
}

}  // namespace kzm4
