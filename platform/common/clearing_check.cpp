// Whether clearing a folder reaches a path, over the few queries it needs.
#include "clearing_check.h"

#include <algorithm>
#include <vector>

namespace platform::clearing {
namespace {

// Whether the real path, or a folder above it, is the cleared folder.
Result<bool> real_path_within(Resolver& system, const std::string& real, const Identity& cleared) {
  for (std::optional<std::string> at = real; at; at = system.parent(*at)) {
    auto id = system.identity(*at);
    if (!id) return id.error();
    if (id.value() == cleared) return true;
  }
  return false;
}

// Whether `prefix` lies in the cleared folder or is that folder. `holder_outside` says that the
// prefix one shorter, the folder that holds this entry, was found to lie outside it: then a plain
// entry here lies outside too unless it is the folder itself.
Result<bool> prefix_within(Resolver& system, const std::string& prefix, const Identity& cleared,
                           bool is_root, bool holder_outside) {
  auto id = system.identity(prefix);
  if (!id) return id.error();
  if (id.value() == cleared) return true;
  auto real = system.real_path(prefix);
  if (real) return real_path_within(system, real.value(), cleared);
  // Where the system cannot say where the prefix really lies, the walk so far decides: a root on
  // another volume holds nothing of the folder but through a link, and links are checked where
  // they stand.
  if (is_root) {
    if (id.value().volume != cleared.volume) return false;
    return real.error();
  }
  if (!holder_outside) return real.error();
  auto link = system.is_link(prefix);
  if (!link) return link.error();
  if (link.value()) return real.error();
  return false;
}

}  // namespace

Result<bool> reaches(Resolver& system, const Identity& cleared, const std::string& path) {
  std::vector<std::string> prefixes;  // the root first, the path itself last
  for (std::optional<std::string> at = path; at; at = system.parent(*at)) prefixes.push_back(*at);
  std::reverse(prefixes.begin(), prefixes.end());
  bool holder_outside = false;
  for (std::size_t i = 0; i < prefixes.size(); ++i) {
    const bool last = i + 1 == prefixes.size();
    // A folder followed by ".." holds nothing the path looks up ("." components are gone).
    if (!last && !system.file_name(prefixes[i + 1])) {
      holder_outside = false;
      continue;
    }
    auto within = prefix_within(system, prefixes[i], cleared, i == 0, holder_outside);
    if (!within) return within.error();
    if (within.value()) return true;
    holder_outside = true;
  }
  return false;
}

}  // namespace platform::clearing
