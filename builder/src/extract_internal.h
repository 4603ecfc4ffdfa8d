// The extraction step's own parts that its tests check: the size it accepts, the xex search.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kzm4::builder {

inline constexpr std::uint64_t USA_REV1_XEX_SIZE = 16465920;

// The first file of that exact name at most `depth` folder levels deep (the folder is level 1),
// a folder's own files before its sub-folders.
std::optional<std::string> find_file_by_name(std::string_view folder, std::string_view name,
                                             unsigned depth);

}  // namespace kzm4::builder
