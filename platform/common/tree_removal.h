// Tree removal written once over the few file system calls it needs, so that its decisions about
// links and mounts are tested with a recording stand-in on every host.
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
  folder_link,  // a link that is a folder entry itself (a junction, a folder symbolic link, a
                // volume mounted on a folder)
  mount_root,   // a folder where another file system, or a bind mount, is mounted (POSIX)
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

// What a walk of a tree is shown: every entry once, with its kind, before anything below it;
// and each folder again once everything below it has been shown. Either ends the walk by
// returning a failure.
class Visitor {
 public:
  virtual ~Visitor() = default;
  virtual Failure entry(const std::string& path, EntryKind kind) = 0;
  virtual Failure folder_done(const std::string&) { return std::nullopt; }
};

// Walks the path and everything below it as removal does: only plain folders are listed, so no
// link is followed and no mount is crossed. Stops at the first failure.
Failure walk(FileSystem& system, const std::string& path, Visitor& visitor);

// Removes the path with everything below it. A link goes as a link: it is never listed or
// walked into, so nothing outside the tree is touched. A mount root ends the removal before
// anything below it is touched. Stops at the first failure.
Failure remove_tree(FileSystem& system, const std::string& path);

// The kind of an entry from its Win32 attributes and, for a reparse point, its reparse tag: a
// reparse point is a link whatever its tag (a symbolic link, a junction or mount point, one the
// system does not know; wine shows its host's links with tag 0), so removal never walks into it.
EntryKind kind_of_windows_entry(std::uint32_t attributes, std::uint32_t reparse_tag);

}  // namespace platform::tree_removal
