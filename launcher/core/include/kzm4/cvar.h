// The cvar file: which settings reach the game, their file form, and the line merge.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "kzm4/config.h"
#include "kzm4/settings.h"

namespace kzm4 {

using CvarValues = std::map<std::string, std::string>;

CvarValues cvar_values(const Config& config);
std::string format_cvar_value(const Setting& setting, std::string_view value);
std::string merge_cvar_text(std::string_view text, const CvarValues& values);

}  // namespace kzm4
