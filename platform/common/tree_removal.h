// Tree removal written once over the few file system calls it needs, so that its decisions about
// links are tested with a recording stand-in on every host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.h"

namespace platform::tree_removal {

// What an entry is by itself, links not followed.
enum class EntryKind {
  file,
  folder,
  link,         // a symbolic link, or any reparse point that is not a folder entry
  folder_link,  // a link that is a folder entry itself (a junction, a folder symbolic link)
};

// The calls the walk makes; each system has one implementation.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual Result<EntryKind> kind(const std::string& path) = 0;
  // The names in a folder that `kind` called a folder, "." and ".." left out.
  virtual Result<std::vector<std::string>> names(const std::string& folder) = 0;
  virtual Failure remove_file(const std::string& path) = 0;
  virtual Failure remove_empty_folder(const std::string& path) = 0;
  // Removes the link itself; `kind` is link or folder_link.
  virtual Failure remove_link(const std::string& path, EntryKind kind) = 0;
  // The path of an entry of a folder, by the system's rules.
  virtual std::string join(const std::string& folder, const std::string& name) = 0;
};

// Removes the path with everything below it. A link goes as a link: it is never listed or
// walked into, so nothing outside the tree is touched. Stops at the first failure.
Failure remove_tree(FileSystem& system, const std::string& path);

// The kind of an entry from its Win32 attributes: a reparse point is always a link.
EntryKind kind_of_windows_attributes(std::uint32_t attributes);

}  // namespace platform::tree_removal
