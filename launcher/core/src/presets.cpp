// The graphics presets, applying and recognising them, and the aspect ratio's text.
#include "kzm4/presets.h"

#include <charconv>

namespace kzm4 {

// All three presets set the same ten keys, so applying one fully replaces another's values. The
// values use the same text form that config.game stores. matching_preset compares them as text, so
// "0.60" would not match "0.6". resolution_scale is 1, 2 and 3 in the three presets, so at most
// one preset can match a config.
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

namespace {

// The entry under `key`, or none; the map's keys are std::string, so look up by a copy.
const std::string* find_value(const Config& config, std::string_view key) {
  auto it = config.game.find(std::string(key));
  // Null means the key is absent, which matching_preset treats as a mismatch rather than as the
  // row default.
  return it == config.game.end() ? nullptr : &it->second;
}

}  // namespace

// Overwrites only the preset's listed keys and leaves every other setting as it was. An unknown
// name changes nothing. The function returns after the first preset with that name.
void apply_preset(Config& config, std::string_view name) {
  for (const Preset& preset : PRESETS) {
    if (preset.name != name) continue;
    for (const auto& [key, value] : preset.values) {
      config.game.insert_or_assign(std::string(key), std::string(value));
    }
    return;
  }
}

// Returns the first preset whose every listed key is present in config.game with exactly that
// text. Settings a preset does not list play no part in the match.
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

std::optional<std::string> aspect_ratio_text(float width, float height) {
  // The negated form also rejects NaN, because any comparison with NaN is false.
  if (!(width > 0 && height > 0)) return std::nullopt;
  // For example, 2560 / 1080 becomes "2.370370" and 3440 / 1440 becomes "2.388889". These are the
  // same texts the aspect ratio choices use.
  const float ratio = width / height;
  // Room for the largest finite float in fixed notation with six decimals.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, ratio, std::chars_format::fixed, 6);
  // to_chars writes no terminator, so the string is built from the range that ends at result.ptr.
  return std::string(buffer, result.ptr);
}

}  // namespace kzm4
