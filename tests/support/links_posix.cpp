// POSIX: links are made by the test itself.
#include <unistd.h>

#include <filesystem>

#include "test_support.h"

namespace kzm4::test {

bool make_link(std::string_view target, std::string_view at) {
  return ::symlink(std::string(target).c_str(), std::string(at).c_str()) == 0;
}

bool folder_links_removable() { return true; }

void remove_test_tree(std::string_view path) {
  std::error_code ec;
  std::filesystem::remove_all(fs_path(path), ec);
}

}  // namespace kzm4::test
