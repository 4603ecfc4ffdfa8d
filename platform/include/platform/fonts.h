// The system's font files, for the scripts that the program's own fonts cannot draw.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct FontFile {
  std::string path;  // UTF-8
  int index = 0;     // the face inside a collection (.ttc)
};

// Font files of the system that may draw `code_points`, the likeliest first; the caller checks
// each file's glyphs. Empty when the system has none or cannot say.
std::vector<FontFile> system_fonts_for(const std::vector<char32_t>& code_points);

}  // namespace platform
