// The mount points listed in a Linux mountinfo text.
#include "mount_table.h"

#include <cstddef>

namespace platform {
namespace {

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// The kernel writes a space, tab, line feed or backslash of a path as a backslash and three
// octal digits.
std::string unescaped(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && is_octal(field[i + 1]) &&
        is_octal(field[i + 2]) && is_octal(field[i + 3])) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

}  // namespace

std::set<std::string> mount_points(std::string_view mountinfo) {
  std::set<std::string> points;
  while (!mountinfo.empty()) {
    std::size_t end = mountinfo.find('\n');
    std::string_view line = mountinfo.substr(0, end);
    mountinfo.remove_prefix(end == std::string_view::npos ? mountinfo.size() : end + 1);
    // Fields: mount id, parent id, device, root, mount point, ...
    std::size_t at = 0;
    for (int field = 0; field < 4 && at != std::string_view::npos; ++field) {
      at = line.find(' ', at);
      if (at != std::string_view::npos) ++at;
    }
    if (at == std::string_view::npos || at >= line.size()) continue;
    std::string_view point = line.substr(at, line.find(' ', at) - at);
    if (!point.empty()) points.insert(unescaped(point));
  }
  return points;
}

}  // namespace platform
