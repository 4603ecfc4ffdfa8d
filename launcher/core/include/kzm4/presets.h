// Graphics presets, bindable key names and the keys the game runtime keeps for itself.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kzm4/config.h"

namespace kzm4 {

struct Preset {
  std::string_view name;
  std::string_view description;
  std::array<std::pair<std::string_view, std::string_view>, 10> values;
};

struct ReservedKey {
  std::string_view key;
  std::string_view owner;  // worded to follow "also used by "
};

extern const std::array<Preset, 3> PRESETS;
extern const std::array<std::string_view, 105> KEY_NAMES;
extern const std::array<ReservedKey, 4> RESERVED_KEYS;

// Unknown names (compared byte for byte) change nothing.
void apply_preset(Config& config, std::string_view name);
std::optional<std::string_view> matching_preset(const Config& config);
std::optional<std::string> key_owner(const Config& config, std::string_view setting_key,
                                     std::string_view key_name);
std::optional<std::string> aspect_ratio_text(float width, float height);

}  // namespace kzm4
