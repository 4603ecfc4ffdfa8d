// The build pipeline: a disc image or default.xex becomes kzm4retail.exe in the program folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kzm4/builder/progress.h"
#include "platform/result.h"

namespace kzm4::builder {

inline constexpr std::string_view CMAKE_PRESET = "win-amd64-relwithdebinfo-lean";

// The placed executable's path, or the text for the user.
platform::Result<std::string> run_pipeline(std::string_view image, std::string_view program_folder,
                                           ProgressSink& sink);

// The refusal when the folder's path holds a '^'.
std::optional<std::string> caret_path_problem(std::string_view program_folder);

platform::Result<std::string> build_game(std::string_view program_folder, ProgressSink& sink);

// Copies every DLL of the build's folders into the program folder; failures are dropped.
void copy_runtime_dlls(std::string_view program_folder);

// The build run's line handler: a "[n/m]" step counter becomes a progress report.
void parse_build_counter(const std::string& line, ProgressSink& sink);

// Drops the fraction: negatives and NaN give 0, too large gives the largest value.
unsigned to_u32(float value);

}  // namespace kzm4::builder
