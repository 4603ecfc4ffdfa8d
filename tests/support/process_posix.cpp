// POSIX: the threads of the running process, each a folder of /proc/self/task.
#include <dirent.h>

#include "test_support.h"

namespace kzm4::test {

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
