// The tests' own use of the system on POSIX: text that is not Unicode, links, threads.
#include <dirent.h>
#include <unistd.h>

#include <filesystem>

#include "platform/env.h"
#include "test_support.h"

namespace kzm4::test {

// A variable's value that is not Unicode text holds bytes that are not UTF-8.
bool set_env_not_unicode(std::string_view name, std::string_view text) {
  return platform::set_env(name, std::string(text) + "\xFF");
}

bool make_link(std::string_view target, std::string_view at) {
  return ::symlink(std::string(target).c_str(), std::string(at).c_str()) == 0;
}

bool folder_links_removable() { return true; }

void remove_test_tree(std::string_view path) {
  std::error_code ec;
  std::filesystem::remove_all(fs_path(path), ec);
}

// The threads of the running process, each a folder of /proc/self/task.
std::size_t thread_count() {
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return 0;
  std::size_t count = 0;
  while (const dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(tasks);
  return count;
}

}  // namespace kzm4::test
