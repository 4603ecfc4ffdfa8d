// File queries and whole-file reads and writes.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

namespace platform {

// Both follow links; a query that fails for any reason counts as absent.
bool path_exists(std::string_view path);
bool is_directory(std::string_view path);

// The file's bytes as they are.
Result<std::string> read_file(std::string_view path);

// Replaces the whole file: the bytes go to a temporary file in the same folder, which is then
// moved over the old one, so the old file stays whole until the new one is complete. A read-only
// file is not replaced. The folder is never created.
Status write_file(std::string_view path, std::string_view bytes);

}  // namespace platform
