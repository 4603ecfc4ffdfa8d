// Starting the game: launcher.json, the checks, the cvar file and the process.
#pragma once

#include <string>
#include <string_view>

#include "kzm4/config.h"

namespace kzm4 {

struct LaunchResult {
  bool started = false;
  std::string text;  // the status text when started, else the error text
};

LaunchResult launch_game(std::string_view folder, const Config& config);

}  // namespace kzm4
