// The extraction step: a disc image or a bare default.xex becomes a checked game folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kzm4/builder/progress.h"
#include "platform/result.h"

namespace kzm4::builder {

// The path of game/default.xex, or the text for the user.
platform::Result<std::string> extract_iso(std::string_view image, std::string_view program_folder,
                                          ProgressSink& sink);

// game/ holds a default.xex of the right size and an entry with the extension afs.
bool game_folder_reusable(std::string_view program_folder);
bool xex_size_ok(std::string_view program_folder);

// The sizes of every file in the folder and below it; what cannot be read adds nothing.
std::uint64_t folder_size(std::string_view folder);

}  // namespace kzm4::builder
