// The tool search's own parts that its tests check: the tool rows and the PATH pieces.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "kzm4/builder/tools.h"

namespace kzm4::builder {

extern const std::array<Tool, 4> BASE_TOOLS;
extern const Tool GIT_TOOL;
extern const Tool VISUAL_STUDIO_TOOL;

// The pieces of a PATH value as the search takes them: trimmed, quotes stripped, empty ones
// left out.
std::vector<std::string> path_search_pieces(std::string_view path_value);

}  // namespace kzm4::builder
