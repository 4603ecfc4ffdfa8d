// Folders on POSIX: listing, creating, moving, removing trees, what clearing one reaches;
// absolute paths.
#include "platform/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../common/clearing_check.h"
#include "../common/folders_common.h"
#include "../common/mount_table.h"
#include "../common/os_error.h"
#include "../common/tree_removal.h"
#include "current_folder.h"
#include "platform/fs.h"
#include "platform/path.h"

namespace platform {
namespace {

class Dir {
 public:
  explicit Dir(DIR* d) : d_(d) {}
  ~Dir() {
    if (d_) ::closedir(d_);
  }
  Dir(const Dir&) = delete;
  Dir& operator=(const Dir&) = delete;
  DIR* get() const { return d_; }

 private:
  DIR* d_;
};

bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Calls `each` with every entry of the open folder but "." and ".."; a failed read is the error.
template <class Each>
Failure for_each_entry(DIR* dir, Each each) {
  for (;;) {
    errno = 0;
    dirent* entry = ::readdir(dir);
    if (!entry) return errno != 0 ? Failure(error_of(errno)) : std::nullopt;
    if (!is_dot_or_dot_dot(entry->d_name)) each(*entry);
  }
}

}  // namespace

Result<std::vector<FolderEntry>> list_folder(std::string_view path) {
  std::string folder(path.empty() ? "." : path);
  Dir dir(::opendir(folder.c_str()));
  if (!dir.get()) return error_of(errno);
  std::vector<FolderEntry> entries;
  auto read = for_each_entry(dir.get(), [&](const dirent& entry) {
    FolderEntry out{entry.d_name, false, 0};
    // The listing itself has no sizes here; one stat per entry, links followed.
    struct stat st;
    if (::fstatat(::dirfd(dir.get()), entry.d_name, &st, 0) == 0) {
      out.is_folder = S_ISDIR(st.st_mode);
      if (!out.is_folder) out.size = static_cast<std::uint64_t>(st.st_size);
    }
    entries.push_back(std::move(out));
  });
  if (read) return *read;
  return entries;
}

Failure create_folders(std::string_view path) {
  std::string folder(path);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folders::create_folders(folder, posix_path::parent, [](const std::string& one) {
    if (::mkdir(one.c_str(), 0777) == 0) return folders::Attempt{};
    // errno now, before any other call sets its own.
    const int code = errno;
    return folders::Attempt{error_of(code), code == EEXIST};
  });
}

Failure rename_replacing(std::string_view from, std::string_view to) {
  if (::rename(std::string(from).c_str(), std::string(to).c_str()) != 0) return error_of(errno);
  return std::nullopt;
}

namespace {

// Where the path really lies, links followed.
Result<std::string> real_path_of(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return error_of(errno);
  std::string out(real);
  std::free(real);
  return out;
}

clearing::Identity identity_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), 0, static_cast<std::uint64_t>(st.st_ino)};
}

// Links are removed as links, never followed (statx without following the last one), and
// removal stops at a folder where something else is mounted: one on another device, or, for a
// bind mount of the same file system, one that the kernel marks as a mount's root.
class PosixTree final : public tree_removal::FileSystem {
 public:
  Result<tree_removal::EntryKind> kind(const std::string& path) override {
    auto st = status(path);
    if (!st) return st.error();
    if (S_ISLNK(st.value().mode)) return tree_removal::EntryKind::link;
    if (!S_ISDIR(st.value().mode)) return tree_removal::EntryKind::file;
    auto mounted = is_mount_root(path, st.value());
    if (!mounted) return mounted.error();
    return mounted.value() ? tree_removal::EntryKind::mount_root : tree_removal::EntryKind::folder;
  }
  Result<std::vector<std::string>> names(const std::string& folder) override {
    Dir dir(::opendir(folder.c_str()));
    if (!dir.get()) return error_of(errno);
    std::vector<std::string> out;
    if (auto failed =
            for_each_entry(dir.get(), [&](const dirent& e) { out.emplace_back(e.d_name); })) {
      return *failed;
    }
    return out;
  }
  Failure remove_file(const std::string& path) override { return unlink(path); }
  Failure remove_empty_folder(const std::string& path) override {
    if (::rmdir(path.c_str()) != 0) return error_of(errno);
    return std::nullopt;
  }
  Failure remove_link(const std::string& path, tree_removal::EntryKind) override {
    return unlink(path);
  }
  std::string join(const std::string& folder, const std::string& name) override {
    return posix_path::join(folder, name);
  }

 private:
  static Failure unlink(const std::string& path) {
    if (::unlink(path.c_str()) != 0) return error_of(errno);
    return std::nullopt;
  }

  // The entry itself, and whether the kernel says it is a mount's root.
  struct Status {
    mode_t mode = 0;
    dev_t device = 0;
    std::optional<bool> mount_root;  // none where the kernel does not say
  };

  static Result<Status> status(const std::string& path) {
    struct statx st;
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO, &st) == 0) {
      Status out{st.stx_mode, makedev(st.stx_dev_major, st.stx_dev_minor), std::nullopt};
      if (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) {
        out.mount_root = (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
      }
      return out;
    }
    // Kernels before 4.11 have no statx, and some sandboxes refuse it.
    if (errno != ENOSYS && errno != EPERM) return error_of(errno);
    struct stat old;
    if (::lstat(path.c_str(), &old) != 0) return error_of(errno);
    return Status{old.st_mode, old.st_dev, std::nullopt};
  }

  Result<bool> is_mount_root(const std::string& path, const Status& st) {
    if (st.mount_root) {
      if (*st.mount_root) return true;
    } else {
      // Kernels before 5.8 do not say: the mount table does.
      auto listed = listed_mount_point(path);
      if (!listed || listed.value()) return listed;
    }
    std::string holder = posix_path::parent(path).value_or(".");
    struct stat above;
    if (::stat(holder.empty() ? "." : holder.c_str(), &above) != 0) return error_of(errno);
    return st.device != above.st_dev;
  }

  Result<bool> listed_mount_point(const std::string& path) {
    if (!mount_points_) {
      auto table = read_file("/proc/self/mountinfo");
      if (!table) return table.error();
      mount_points_ = mount_points(table.value());
    }
    auto real = real_path_of(path);
    if (!real) return real.error();
    return mount_points_->count(real.value()) > 0;
  }

  std::optional<std::set<std::string>> mount_points_;
};

// The check's queries: lstat for an entry itself, readlink for where a link leads.
class PosixResolver final : public clearing::Resolver {
 public:
  Result<clearing::Entry> entry(const std::string& path) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return error_of(errno);
    return clearing::Entry{S_ISLNK(st.st_mode), identity_of(st)};
  }
  Result<std::optional<std::string>> link_target(const std::string& path) override {
    std::string target(256, '\0');
    for (;;) {
      ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
      if (n < 0) return error_of(errno);
      if (static_cast<size_t>(n) < target.size()) {
        target.resize(static_cast<size_t>(n));
        return std::optional<std::string>(std::move(target));
      }
      target.resize(target.size() * 2);
    }
  }
  Result<clearing::Identity> identity(const std::string& path) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return error_of(errno);
    return identity_of(st);
  }
  Result<std::string> real_path(const std::string& path) override { return real_path_of(path); }
  PathParts split(const std::string& path) override { return posix_path::split(path); }
  std::string join(const std::string& folder, const std::string& name) override {
    return posix_path::join(folder, name);
  }
  std::optional<std::string> parent(const std::string& path) override {
    return posix_path::parent(path);
  }
};

}  // namespace

Failure remove_tree(std::string_view path) {
  PosixTree tree;
  return tree_removal::remove_tree(tree, std::string(path));
}

std::string absolute_path(std::string_view path) {
  if (!path.empty() && path[0] == '/') return std::string(path);
  // Where the current folder cannot be read the path stays relative: any other folder in front
  // would name another file.
  auto cwd = posix::current_folder();
  if (!cwd) return std::string(path);
  return posix_path::join(*cwd, path);
}

bool path_is_within(std::string_view path, std::string_view folder) {
  return folders::path_is_within(
      path, folder, [](char c) { return c == '/'; },
      [](std::string_view a, std::string_view b) { return a == b; });
}

Result<bool> clearing_reaches(std::string_view folder, std::string_view path) {
  struct stat st;
  if (::stat(std::string(folder).c_str(), &st) != 0) {
    // Nothing is cleared where there is no folder.
    if (errno == ENOENT || errno == ENOTDIR) return false;
    return error_of(errno);
  }
  PosixResolver system;
  PosixTree tree;
  auto cleared = clearing::what_clearing_removes(tree, system, std::string(folder));
  if (!cleared) return cleared.error();
  return clearing::reaches(system, cleared.value(), absolute_path(path));
}

}  // namespace platform
