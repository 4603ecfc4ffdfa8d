// The host's path functions: the POSIX flavour of the path rules.
#include "platform/path.h"

namespace platform {

std::string path_join(std::string_view base, std::string_view part) {
  return posix_path::join(base, part);
}
std::optional<std::string> path_parent(std::string_view path) { return posix_path::parent(path); }
std::optional<std::string> path_file_name(std::string_view path) {
  return posix_path::file_name(path);
}
std::optional<std::string> path_stem(std::string_view path) { return posix_path::stem(path); }
std::optional<std::string> path_extension(std::string_view path) {
  return posix_path::extension(path);
}

}  // namespace platform
