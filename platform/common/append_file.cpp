// What the log file does alike on every system: moving it and letting it go.
#include <utility>

#include "platform/fs.h"

namespace platform {

AppendFile::AppendFile(AppendFile&& other) noexcept : native_(std::exchange(other.native_, -1)) {}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
  if (this != &other) {
    close();
    native_ = std::exchange(other.native_, -1);
  }
  return *this;
}

AppendFile::~AppendFile() { close(); }

}  // namespace platform
