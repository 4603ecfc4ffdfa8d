// File queries, whole-file reads and writes, folders, copies and the append-only log file.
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
Status write_file(std::string_view path, std::string_view bytes);

// Copies `from` over `to` the same way: into a temporary file beside `to`, then moved over it,
// so a failed copy never leaves a cut target. A read-only target or a folder is not replaced.
Status copy_file(std::string_view from, std::string_view to);

struct FolderEntry {
  std::string name;
  bool is_folder = false;  // links followed
  std::uint64_t size = 0;  // of a file, as the listing reports it (0 when it cannot tell)
};

// The folder's entries in the order the system lists them, without "." and "..".
Result<std::vector<FolderEntry>> list_folder(std::string_view path);

// Creates the folder and any missing parents; an existing folder is fine.
Status create_folders(std::string_view path);

// Moves `from` to `to`, replacing a file there; a folder never replaces a non-empty folder.
Status rename_replacing(std::string_view from, std::string_view to);

// Removes the path with everything below it. Links (symbolic links, and junctions on Windows)
// are removed as links: nothing outside the tree is ever touched. Stops at the first failure.
Status remove_tree(std::string_view path);

// Whether remove_tree(folder) would delete the file that `path` names, or an entry that `path`
// goes through (a link or folder in it), so that the path would no longer lead there. Decided by
// identity (device and inode; volume serial and file index), not by spelling: another drive
// letter, "\\?\", a short name or a link on either side change nothing. False when `folder`
// does not exist (nothing would be cleared). The system error text where a query that the answer
// depends on fails: a check that cannot tell never answers "no".
Result<bool> clearing_reaches(std::string_view folder, std::string_view path);

// The path made absolute against the current folder, naming the same file. POSIX puts the
// current folder in front and changes nothing else, since a ".." after a link leads to the
// parent of the link's target; Windows folds "." and ".." as text, as it does itself when it
// opens a path.
std::string absolute_path(std::string_view path);

// Whether `path` is `folder` or lies below it, compared as text component by component (letter
// case ignored on Windows); nothing is resolved.
bool path_is_within(std::string_view path, std::string_view folder);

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

  Status write(std::string_view bytes);

 private:
  explicit AppendFile(std::intptr_t native) : native_(native) {}
  std::intptr_t native_ = -1;
};

}  // namespace platform
