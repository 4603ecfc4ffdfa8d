// Tree removal written once over the few file system calls it needs.
#include "tree_removal.h"

namespace platform::tree_removal {
namespace {

// Shows the entry, then lists it only when it is a plain folder, asks each name its own kind and
// walks it depth first; the folder is shown done only after everything below it. Links and mount
// roots are never listed.
Failure walk_entry(FileSystem& system, const std::string& path, EntryKind kind, Visitor& visitor) {
  // A failure from the visitor stops the walk before the folder is listed, so a refusal here, such
  // as Removal's at a mount root, touches nothing below the entry.
  if (auto failed = visitor.entry(path, kind)) return failed;
  if (kind != EntryKind::folder) return std::nullopt;
  auto names = system.names(path);
  if (!names) return names.error();
  for (const std::string& name : names.value()) {
    const std::string below = system.join(path, name);
    auto below_kind = system.kind(below);
    if (!below_kind) return below_kind.error();
    if (auto failed = walk_entry(system, below, below_kind.value(), visitor)) return failed;
  }
  return visitor.folder_done(path);
}

// Removes each entry once the walk has shown everything below it.
class Removal final : public Visitor {
 public:
  explicit Removal(FileSystem& system) : system_(system) {}
  // Files and links go as soon as they are seen; a folder is left for folder_done, when everything
  // below it is gone.
  Failure entry(const std::string& path, EntryKind kind) override {
    switch (kind) {
      case EntryKind::file:
        return system_.remove_file(path);
      case EntryKind::link:
      case EntryKind::folder_link:
        return system_.remove_link(path, kind);
      case EntryKind::mount_root:
        // Unmounting is the player's call; what the mount shows is not part of this tree.
        return Error{path +
                     " is a mount point: nothing below it was removed; unmount it and try again"};
      case EntryKind::folder:
        break;
    }
    return std::nullopt;
  }
  Failure folder_done(const std::string& path) override {
    return system_.remove_empty_folder(path);
  }

 private:
  FileSystem& system_;
};

}  // namespace

// The top path's kind is asked here, since no listing above it supplies one.
Failure walk(FileSystem& system, const std::string& path, Visitor& visitor) {
  auto kind = system.kind(path);
  if (!kind) return kind.error();
  return walk_entry(system, path, kind.value(), visitor);
}

Failure remove_tree(FileSystem& system, const std::string& path) {
  Removal removal(system);
  return walk(system, path, removal);
}

// The reparse tag is never read: the reparse-point bit alone makes a link, and the directory bit
// picks which one. For example, 0x410 gives folder_link, 0x10 gives folder and 0 gives file.
EntryKind kind_of_windows_entry(std::uint32_t attributes, std::uint32_t) {
  constexpr std::uint32_t DIRECTORY = 0x10;       // FILE_ATTRIBUTE_DIRECTORY
  constexpr std::uint32_t REPARSE_POINT = 0x400;  // FILE_ATTRIBUTE_REPARSE_POINT
  bool folder = (attributes & DIRECTORY) != 0;
  if (attributes & REPARSE_POINT) return folder ? EntryKind::folder_link : EntryKind::link;
  return folder ? EntryKind::folder : EntryKind::file;
}

}  // namespace platform::tree_removal
