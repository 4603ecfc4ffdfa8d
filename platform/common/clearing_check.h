// Whether clearing a folder reaches a path, decided by identity and written once over the few
// queries it needs, so that its decisions are tested with a stand-in on every host.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "platform/path.h"
#include "platform/result.h"
#include "tree_removal.h"

namespace platform::clearing {

// A file or folder by identity: device and inode, or volume serial and file index.
struct Identity {
  std::uint64_t volume = 0;
  std::uint64_t file_high = 0;
  std::uint64_t file_low = 0;
  bool operator==(const Identity&) const = default;
  bool operator<(const Identity& o) const {
    return std::tie(volume, file_high, file_low) < std::tie(o.volume, o.file_high, o.file_low);
  }
};

// An entry by itself, links not followed.
struct Entry {
  bool link = false;
  Identity id;  // under wine, that of what a link leads to
};

// The queries the check makes; each system has one implementation.
class Resolver {
 public:
  virtual ~Resolver() = default;
  virtual Result<Entry> entry(const std::string& path) = 0;
  // A link's target as the link holds it; none where the system does not let it be read (wine,
  // or a kind of link it cannot spell as a path): then where the link leads comes from
  // `real_path`.
  virtual Result<std::optional<std::string>> link_target(const std::string& path) = 0;
  // What the path names, links followed.
  virtual Result<Identity> identity(const std::string& path) = 0;
  // Where it really lies, links followed, as a path without links; an error where the system
  // cannot say.
  virtual Result<std::string> real_path(const std::string& path) = 0;
  // The system's path rules.
  virtual PathParts split(const std::string& path) = 0;
  virtual std::string join(const std::string& folder, const std::string& name) = 0;
  virtual std::optional<std::string> parent(const std::string& path) = 0;
};

// What clearing a folder takes away: the folder's own entry (only that, when it is a link),
// and every file and folder the removal walk deletes below it (no link followed, no mount
// crossed), which a path may also reach by a second name without a link: a bind mount.
struct Cleared {
  Entry entry;
  Identity folder;  // what the entry names, links followed
  std::set<Identity> removed;
};

// The folder's entry and what it names; `removed` left empty, for a system where every second
// name of a folder is a link that the check follows (Windows: reparse points).
Result<Cleared> folder_to_clear(Resolver& system, const std::string& folder);

// The same with `removed` gathered by walking the folder as removal does. An error, never a
// shorter set, where a listing or query fails.
Result<Cleared> what_clearing_removes(tree_removal::FileSystem& tree, Resolver& system,
                                      const std::string& folder);

// Whether the absolute `path`, resolved as the system resolves it (each link followed into its
// target's components, a ".." after a link going to the target's parent), goes through an entry
// that clearing removes: a link standing in the folder, the folder itself (unless the path only
// steps back out of it with ".."), or anything below it, by identity, so that a second name for
// a folder below (a bind mount) counts too. An error, never "no", where a query the answer
// depends on fails.
Result<bool> reaches(Resolver& system, const Cleared& cleared, const std::string& path);

// Whether an entry with these Win32 attributes and reparse tag is a link that path resolution
// follows: a symbolic link, a junction or a mount point (name surrogates), or a link wine shows
// with tag 0. Other reparse points (cloud placeholders, deduplicated files) open as themselves.
bool windows_entry_is_link(std::uint32_t attributes, std::uint32_t reparse_tag);

// The substitute name of a symbolic link or junction's reparse data as a path the walk can
// follow: "\??\C:\x" as "\\?\C:\x", a relative one as it stands; none for another form.
std::optional<std::string> windows_link_path(std::string_view substitute, bool relative);

}  // namespace platform::clearing
