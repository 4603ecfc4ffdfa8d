// Folders: listing, creating, moving and removing trees, what clearing one reaches, and
// absolute paths.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace platform {

struct FolderEntry {
  std::string name;
  bool is_folder = false;  // links followed
  std::uint64_t size = 0;  // of a file, as the listing reports it (0 when it cannot tell)
};

// The folder's entries in the order the system lists them, without "." and "..".
Result<std::vector<FolderEntry>> list_folder(std::string_view path);

// Creates the folder and any missing parents; an existing folder is fine.
Failure create_folders(std::string_view path);

// Moves `from` to `to`, replacing a file there; a folder never replaces a non-empty folder.
Failure rename_replacing(std::string_view from, std::string_view to);

// Removes the path with everything below it. Links (symbolic links, and junctions on Windows)
// are removed as links: nothing outside the tree is ever touched. Stops at the first failure.
Failure remove_tree(std::string_view path);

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

}  // namespace platform
