// The build pipeline: a disc image or default.xex becomes kzm4retail.exe in the program folder.
#pragma once

#include <string>
#include <string_view>

#include "kzm4/builder/progress.h"
#include "platform/result.h"

namespace kzm4::builder {

// The placed executable's path, or the text for the user.
platform::Result<std::string> run_pipeline(std::string_view image, std::string_view program_folder,
                                           ProgressSink& sink);

}  // namespace kzm4::builder
