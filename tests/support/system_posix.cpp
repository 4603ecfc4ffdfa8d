// The tests' own use of the system on POSIX: text that is not Unicode, links, threads.
#include <dirent.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

namespace {

// A namespace of the process's own whose mounts reach no other: made once, the first time.
std::optional<std::string> private_mount_namespace() {
  static const std::optional<std::string> reason = []() -> std::optional<std::string> {
    if (::geteuid() != 0) return "bind mounts need root";
    if (::unshare(CLONE_NEWNS) != 0) {
      return std::string("no mount namespace of its own: ") + std::strerror(errno);
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return std::string("mounts cannot be made private: ") + std::strerror(errno);
    }
    return std::nullopt;
  }();
  return reason;
}

}  // namespace

BindMounts::BindMounts() : unavailable_(private_mount_namespace()) {}

BindMounts::~BindMounts() {
  for (auto at = mounted_.rbegin(); at != mounted_.rend(); ++at) {
    ::umount2(at->c_str(), MNT_DETACH);
  }
}

testing::AssertionResult BindMounts::bind(std::string_view from, std::string_view at) {
  if (unavailable_) return testing::AssertionFailure() << *unavailable_;
  std::string target(at);
  if (::mount(std::string(from).c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    return testing::AssertionFailure()
           << "mount --bind " << from << " " << at << ": " << std::strerror(errno);
  }
  mounted_.push_back(target);
  return testing::AssertionSuccess();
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
