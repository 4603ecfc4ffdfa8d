// Tree removal written once over the few file system calls it needs.
#include "tree_removal.h"

namespace platform::tree_removal {

Failure remove_tree(FileSystem& system, const std::string& path) {
  auto kind = system.kind(path);
  if (!kind) return kind.error();
  switch (kind.value()) {
    case EntryKind::file:
      return system.remove_file(path);
    case EntryKind::link:
    case EntryKind::folder_link:
      return system.remove_link(path, kind.value());
    case EntryKind::folder:
      break;
  }
  auto names = system.names(path);
  if (!names) return names.error();
  for (const std::string& name : names.value()) {
    if (auto failed = remove_tree(system, system.join(path, name))) return failed;
  }
  return system.remove_empty_folder(path);
}

EntryKind kind_of_windows_attributes(std::uint32_t attributes) {
  constexpr std::uint32_t DIRECTORY = 0x10;       // FILE_ATTRIBUTE_DIRECTORY
  constexpr std::uint32_t REPARSE_POINT = 0x400;  // FILE_ATTRIBUTE_REPARSE_POINT
  bool folder = (attributes & DIRECTORY) != 0;
  if (attributes & REPARSE_POINT) return folder ? EntryKind::folder_link : EntryKind::link;
  return folder ? EntryKind::folder : EntryKind::file;
}

}  // namespace platform::tree_removal
