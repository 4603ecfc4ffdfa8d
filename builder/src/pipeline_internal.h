// The pipeline's own steps that its tests run one by one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kzm4/builder/progress.h"
#include "platform/result.h"

namespace kzm4::builder {

// The refusal when the folder's path holds a '^'.
std::optional<std::string> caret_path_problem(std::string_view program_folder);

// Everything after the extraction: staging, code generation, CMake, placing the files.
platform::Result<std::string> build_game(std::string_view program_folder, ProgressSink& sink);

// Copies every DLL of the build's folders into the program folder; failures are dropped.
void copy_runtime_dlls(std::string_view program_folder);

// The build run's line handler: a "[n/m]" step counter becomes a progress report.
void parse_build_counter(const std::string& line, ProgressSink& sink);

}  // namespace kzm4::builder
