// The console launcher's program: command-line modes and the interactive editor.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kzm4/presets.h"
#include "platform/console.h"

namespace kzm4::console {

std::vector<std::string_view> preset_names(std::span<const Preset> presets);

// The whole run for `args` (after the program name) in `program_folder`; returns the exit code.
int run_launcher(const std::vector<std::string>& args, std::string_view program_folder,
                 platform::ConsoleStreams& io);

}  // namespace kzm4::console
