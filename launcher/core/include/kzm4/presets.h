// Graphics presets, applying and recognising them, and the aspect ratio's text.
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

extern const std::array<Preset, 3> PRESETS;

// Unknown names (compared byte for byte) change nothing.
void apply_preset(Config& config, std::string_view name);
std::optional<std::string_view> matching_preset(const Config& config);
std::optional<std::string> aspect_ratio_text(float width, float height);

}  // namespace kzm4
