// Files: queries, whole-file reads and writes, copies, and the append-only log file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace platform {

// Both follow links; a query that fails for any reason counts as absent.
bool path_exists(std::string_view path);
bool is_directory(std::string_view path);

// The size of the file a path names, links followed.
Result<std::uint64_t> file_size(std::string_view path);

// The file's bytes as they are.
Result<std::string> read_file(std::string_view path);

// Replaces the whole file: the bytes go to a temporary file in the same folder, which is then
// moved over the old one, so the old file stays whole until the new one is complete. A read-only
// file is not replaced. The folder is never created.
Failure write_file(std::string_view path, std::string_view bytes);

// Copies `from` over `to` the same way: into a temporary file beside `to`, then moved over it,
// so a failed copy never leaves a cut target. A read-only target or a folder is not replaced.
Failure copy_file(std::string_view from, std::string_view to);

// A log file open for appending: each write goes straight to the file (no buffer), at its end,
// and other programs may read, write or delete it meanwhile.
class AppendFile {
 public:
  // `truncate` starts the file afresh; otherwise it is created when missing.
  static Result<AppendFile> open(std::string_view path, bool truncate = false);

  AppendFile(AppendFile&& other) noexcept;
  AppendFile& operator=(AppendFile&& other) noexcept;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  ~AppendFile();

  Failure write(std::string_view bytes);

 private:
  explicit AppendFile(std::intptr_t native) : native_(native) {}
  // Each system closes its own kind of handle.
  void close();

  std::intptr_t native_ = -1;
};

}  // namespace platform
