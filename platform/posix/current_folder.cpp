// The current folder on POSIX: getcwd with a buffer that grows until the path fits.
#include "current_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::posix {

std::optional<std::string> current_folder() {
  std::string cwd(256, '\0');
  while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) return std::nullopt;
    cwd.resize(cwd.size() * 2);
  }
  cwd.resize(std::strlen(cwd.c_str()));
  return cwd;
}

}  // namespace platform::posix
