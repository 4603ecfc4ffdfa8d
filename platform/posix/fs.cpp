// File queries, whole-file reads and writes, copies and the log file on POSIX.
#include "platform/fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "../common/os_error.h"
#include "../common/temporary_name.h"
#include "platform/path.h"

namespace platform {
namespace {

// Closes the descriptor on every way out.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { close_now(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Gives close's own result so that a failed close can be reported, 0 when nothing is open; -1
  // afterwards keeps the destructor from closing a second time.
  int close_now() {
    int result = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// Loops because write may take fewer bytes than offered, and retries on EINTR; on false, errno
// still holds the failing call's code, which the callers read.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

// stat follows links, so a dangling link counts as absent.
bool path_exists(std::string_view path) {
  struct stat st;
  return ::stat(std::string(path).c_str(), &st) == 0;
}

bool is_directory(std::string_view path) {
  struct stat st;
  return ::stat(std::string(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Result<std::uint64_t> file_size(std::string_view path) {
  struct stat st;
  if (::stat(std::string(path).c_str(), &st) != 0) return error_of(errno);
  return static_cast<std::uint64_t>(st.st_size);
}

// Reads until read gives 0 rather than trusting st_size, so files whose reported size is wrong are
// still read whole.
Result<std::string> read_file(std::string_view path) {
  Fd fd(::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return error_of(errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return error_of(errno);
  // Opening a folder read-only succeeds on POSIX, so this check turns it into the folder error.
  if (S_ISDIR(st.st_mode)) return error_of(EISDIR);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return error_of(errno);
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

namespace {

// The checks before a file is replaced: never a folder, never a file the player made read-only
// (root may write anything, so the mode bits decide as well).
Failure check_replaceable(const std::string& target, struct stat& old, bool& replacing) {
  // A stat that fails for any reason counts as no existing file; `old` is only filled in when
  // `replacing` is true.
  replacing = ::stat(target.c_str(), &old) == 0;
  if (!replacing) return std::nullopt;
  if (S_ISDIR(old.st_mode)) return error_of(EISDIR);
  // A file with no write bit at all is refused even for root, for whom access alone would allow
  // the write.
  if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0) {
    return error_of(EACCES);
  }
  return std::nullopt;
}

// A new temporary file beside `target`; its name goes to `temporary`.
Result<int> create_temporary(const std::string& target, bool replacing, std::string& temporary) {
  auto name = posix_path::file_name(target);
  auto folder = posix_path::parent(target);
  // A target without a name or a parent (such as "/") cannot get a temporary beside it.
  if (!name || !folder) return error_of(replacing ? EISDIR : ENOENT);
  // O_EXCL fails on a name that is already taken, so a fresh name from the pid and the clock is
  // tried, up to 100 times; any other error ends the attempts at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    temporary =
        posix_path::join(*folder, temporary_name(*name, static_cast<std::uint64_t>(::getpid()),
                                                 static_cast<std::uint64_t>(ticks)));
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return error_of(errno);
  }
  return error_of(EEXIST);
}

// On false, errno holds the code of the read or write that failed.
bool copy_bytes(int from, int to) {
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    if (!write_all(to, std::string_view(buffer, static_cast<size_t>(n)))) return false;
  }
}

// Replaces `target` with a temporary file beside it that `fill` writes, so the old file stays
// whole until the move. The new file gets `mode`, or the old file's bits when none is given.
template <class Fill>
Failure replace_through_temporary(const std::string& target, std::optional<mode_t> mode, bool sync,
                                  Fill fill) {
  struct stat old;
  bool replacing = false;
  if (auto refused = check_replaceable(target, old, replacing)) return refused;
  std::string temporary;
  auto created = create_temporary(target, replacing, temporary);
  if (!created) return created.error();
  Fd fd(created.value());

  // The argument is errno taken before the body runs, so closing and unlinking the temporary
  // cannot change the code reported; no temporary file is left behind.
  auto fail = [&](int code) -> Failure {
    fd.close_now();
    ::unlink(temporary.c_str());
    return error_of(code);
  };
  // With no mode given, a replacement takes the old file's bits, setuid and sticky included; a new
  // file keeps open's 0666 less the umask.
  if (!mode && replacing) mode = old.st_mode & 07777;
  if (mode && ::fchmod(fd.get(), *mode) != 0) return fail(errno);
  if (!fill(fd.get())) return fail(errno);
  if (sync && ::fsync(fd.get()) != 0) return fail(errno);
  if (fd.close_now() != 0) return fail(errno);
  // The temporary lies in the target's folder, so the rename stays on one file system and swaps
  // the target in one step.
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
  return std::nullopt;
}

}  // namespace

Failure write_file(std::string_view path, std::string_view bytes) {
  // Synced before the move, so the renamed file already holds its bytes on disk; copies skip this.
  return replace_through_temporary(std::string(path), std::nullopt, true,
                                   [&](int fd) { return write_all(fd, bytes); });
}

Failure copy_file(std::string_view from, std::string_view to) {
  Fd source(::open(std::string(from).c_str(), O_RDONLY | O_CLOEXEC));
  if (source.get() < 0) return error_of(errno);
  struct stat st;
  if (::fstat(source.get(), &st) != 0) return error_of(errno);
  if (S_ISDIR(st.st_mode)) return error_of(EISDIR);
  // The copy keeps the source's permissions, so a copied program stays executable.
  return replace_through_temporary(std::string(to), st.st_mode & 0777, false,
                                   [&](int fd) { return copy_bytes(source.get(), fd); });
}

Result<AppendFile> AppendFile::open(std::string_view path, bool truncate) {
  // O_APPEND puts every write at the current end even when others write to the file; O_CLOEXEC
  // keeps the descriptor out of child processes.
  int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (truncate ? O_TRUNC : 0);
  int fd = ::open(std::string(path).c_str(), flags, 0666);
  if (fd < 0) return error_of(errno);
  return AppendFile(fd);
}

void AppendFile::close() {
  // -1 marks the file closed, so a moved-from or already closed object closes nothing.
  if (native_ >= 0) ::close(static_cast<int>(native_));
  native_ = -1;
}

Failure AppendFile::write(std::string_view bytes) {
  if (!write_all(static_cast<int>(native_), bytes)) return error_of(errno);
  return std::nullopt;
}

}  // namespace platform
