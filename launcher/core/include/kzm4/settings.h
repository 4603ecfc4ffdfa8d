// The fixed schema of the game's 34 settings, in four groups.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "kzm4/config.h"

namespace kzm4 {

enum class SettingKind : std::uint8_t { Bool, Int, Float, Text, Key };

struct Choice {
  std::string_view value;
  std::string_view label;
  bool operator==(const Choice&) const = default;
};

// The texts are constants that live for the whole run; the choice list belongs to the row.
struct Setting {
  std::string_view key;
  std::string_view default_value;
  std::string_view label;
  std::string_view help;
  SettingKind kind;
  bool advanced;
  std::vector<Choice> choices;
  bool operator==(const Setting&) const = default;
};

// Each call builds a new list that the caller owns.
std::vector<Setting> display_settings();
std::vector<Setting> graphics_settings();
std::vector<Setting> input_settings();
std::vector<Setting> debug_settings();
std::vector<Setting> all_settings();

// The row's value in `config`: its entry in the game map, else the row's default.
std::string_view current_value(const Config& config, const Setting& row);

}  // namespace kzm4
