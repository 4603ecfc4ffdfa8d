// Starting the game: launcher.json, the checks, the cvar file and the process.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "kzm4/config.h"
#include "kzm4/settings.h"

namespace kzm4 {

struct LaunchResult {
  bool started = false;
  std::string text;  // the status text when started, else the error text
};

using CvarValues = std::map<std::string, std::string>;

LaunchResult launch_game(std::string_view folder, const Config& config);
CvarValues cvar_values(const Config& config);
std::string format_cvar_value(const Setting& setting, std::string_view value);
std::string merge_cvar_text(std::string_view text, const CvarValues& values);

}  // namespace kzm4
