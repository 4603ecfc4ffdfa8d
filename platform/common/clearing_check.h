// Whether clearing a folder reaches a path, decided by identity and written once over the few
// queries it needs, so that its decisions are tested with a stand-in on every host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/result.h"

namespace platform::clearing {

// A file or folder by identity: device and inode, or volume serial and file index.
struct Identity {
  std::uint64_t volume = 0;
  std::uint64_t file_high = 0;
  std::uint64_t file_low = 0;
  bool operator==(const Identity&) const = default;
};

// The queries the check makes; each system has one implementation.
class Resolver {
 public:
  virtual ~Resolver() = default;
  // What the path names, links followed.
  virtual Result<Identity> identity(const std::string& path) = 0;
  // Where it really lies, links followed, as a path without links; an error where the system
  // cannot say.
  virtual Result<std::string> real_path(const std::string& path) = 0;
  // Whether the entry itself is a link (a symbolic link, a junction, any reparse point).
  virtual Result<bool> is_link(const std::string& path) = 0;
  // The system's path rules.
  virtual std::optional<std::string> parent(const std::string& path) = 0;
  virtual std::optional<std::string> file_name(const std::string& path) = 0;
};

// Whether clearing the folder whose identity is `cleared` removes the file that the absolute
// `path` names, or any entry that the path goes through on its way there (a link, or a folder,
// lying in the folder or below it). An error, never "no", where a query fails and the answer
// depends on it.
Result<bool> reaches(Resolver& system, const Identity& cleared, const std::string& path);

}  // namespace platform::clearing
