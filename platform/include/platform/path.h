// Path text rules: join, parent, file name, stem and extension, for both path flavours.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A path's head (its prefix and root as `parent` keeps them; empty for a relative path) and its
// components in order, "." ones left out and ".." kept.
struct PathParts {
  std::string head;
  std::vector<std::string> names;
  bool operator==(const PathParts&) const = default;
};

// Paths are UTF-8 texts kept exactly as given; these functions never touch the file system.
// The flavours are pure so that both can be tested on every host; the unprefixed functions use
// the flavour of the host the program was built for.
namespace win_path {
// One backslash between the parts, none when `base` is empty, already ends with '/' or '\', or
// is a bare drive designator ("C:").
std::string join(std::string_view base, std::string_view part);
// The path without its last component; none for a root ("C:\", "\\server\share\", "\\?\C:\",
// "\\?\UNC\server\share\"), a bare drive, the empty path, or a prefix alone. A relative
// one-component path has the empty parent. In a verbatim path ("\\?\") only '\' separates.
std::optional<std::string> parent(std::string_view path);
// The last component; none when there is none or it is "..".
std::optional<std::string> file_name(std::string_view path);
// The file name without its last extension (a leading dot does not start an extension).
std::optional<std::string> stem(std::string_view path);
std::optional<std::string> extension(std::string_view path);
// The verbatim form of a full path ("C:\x" as "\\?\C:\x", "\\server\share\x" as
// "\\?\UNC\server\share\x"), which the system takes as it stands: no "." or ".." folded, no
// trailing dots or spaces trimmed, no length limit. A verbatim path stays as it is, a device path
// ("\\.\") takes the verbatim prefix, and any other path is returned unchanged.
std::string verbatim(std::string_view full);
PathParts split(std::string_view path);
}  // namespace win_path

namespace posix_path {
std::string join(std::string_view base, std::string_view part);
std::optional<std::string> parent(std::string_view path);
std::optional<std::string> file_name(std::string_view path);
std::optional<std::string> stem(std::string_view path);
std::optional<std::string> extension(std::string_view path);
PathParts split(std::string_view path);
}  // namespace posix_path

std::string path_join(std::string_view base, std::string_view part);
std::optional<std::string> path_parent(std::string_view path);
std::optional<std::string> path_file_name(std::string_view path);
std::optional<std::string> path_stem(std::string_view path);
std::optional<std::string> path_extension(std::string_view path);

}  // namespace platform
