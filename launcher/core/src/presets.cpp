// The graphics presets, the bindable key names, the runtime's own keys and their lookups.
#include "kzm4/presets.h"

#include <charconv>

#include "kzm4/settings.h"

namespace kzm4 {

const std::array<Preset, 3> PRESETS = {{
    {"Performance",
     "Native resolution, cheapest anti-aliasing. For laptops and older GPUs.",
     {{{"resolution_scale", "1"},
       {"draw_resolution_scale_x", "1"},
       {"draw_resolution_scale_y", "1"},
       {"native_2x_msaa", "false"},
       {"swap_post_effect", "fxaa"},
       {"anisotropic_override", "2"},
       {"present_effect", "cas"},
       {"scaled_point_filter_linear", "true"},
       {"ssao_strength", "0"},
       {"shadow_quality", "0"}}}},
    {"Balanced",
     "Twice the internal resolution with hardware anti-aliasing. A good default.",
     {{{"resolution_scale", "2"},
       {"draw_resolution_scale_x", "1"},
       {"draw_resolution_scale_y", "1"},
       {"native_2x_msaa", "true"},
       {"swap_post_effect", "none"},
       {"anisotropic_override", "3"},
       {"present_effect", "cas"},
       {"scaled_point_filter_linear", "true"},
       {"ssao_strength", "0"},
       {"shadow_quality", "0"}}}},
    {"Quality",
     "Three times the internal resolution, the practical ceiling before the frame rate suffers. "
     "Wants a desktop GPU.",
     {{{"resolution_scale", "3"},
       {"draw_resolution_scale_x", "1"},
       {"draw_resolution_scale_y", "1"},
       {"native_2x_msaa", "true"},
       {"swap_post_effect", "fxaa"},
       {"anisotropic_override", "5"},
       {"present_effect", "cas"},
       {"scaled_point_filter_linear", "true"},
       {"ssao_strength", "0.6"},
       {"shadow_quality", "2"}}}},
}};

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

const std::array<ReservedKey, 4> RESERVED_KEYS = {{
    {"F3", "the runtime's debug overlay"},
    {"F4", "the runtime's settings overlay"},
    {"F7", "the runtime's achievements overlay"},
    {"Backtick", "the runtime's console"},
}};

namespace {

// The entry under `key`, or none; the map's keys are std::string, so look up by a copy.
const std::string* find_value(const Config& config, std::string_view key) {
  auto it = config.game.find(std::string(key));
  return it == config.game.end() ? nullptr : &it->second;
}

}  // namespace

void apply_preset(Config& config, std::string_view name) {
  for (const Preset& preset : PRESETS) {
    if (preset.name != name) continue;
    for (const auto& [key, value] : preset.values) {
      config.game.insert_or_assign(std::string(key), std::string(value));
    }
    return;
  }
}

std::optional<std::string_view> matching_preset(const Config& config) {
  for (const Preset& preset : PRESETS) {
    bool matches = true;
    for (const auto& [key, value] : preset.values) {
      const std::string* stored = find_value(config, key);
      if (stored == nullptr || *stored != value) {
        matches = false;
        break;
      }
    }
    if (matches) return preset.name;
  }
  return std::nullopt;
}

std::optional<std::string> key_owner(const Config& config, std::string_view setting_key,
                                     std::string_view key_name) {
  // The runtime's own keys win over any binding, so the warning names what the game will do.
  for (const ReservedKey& reserved : RESERVED_KEYS) {
    if (reserved.key == key_name) return std::string(reserved.owner);
  }
  for (const Setting& row : all_settings()) {
    if (row.kind != SettingKind::Key || row.key == setting_key) continue;
    if (current_value(config, row) == key_name) return std::string(row.label);
  }
  return std::nullopt;
}

std::optional<std::string> aspect_ratio_text(float width, float height) {
  if (!(width > 0 && height > 0)) return std::nullopt;
  const float ratio = width / height;
  // Room for the largest finite float in fixed notation with six decimals.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, ratio, std::chars_format::fixed, 6);
  return std::string(buffer, result.ptr);
}

}  // namespace kzm4
