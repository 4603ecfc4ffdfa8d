// The program folder: the parent of the running executable, however the system names that.
#include "platform/env.h"
#include "platform/path.h"

namespace platform {

std::string program_folder() {
  std::string file = program_file();
  if (file.empty()) return {};
  return path_parent(file).value_or(std::string());
}

}  // namespace platform
