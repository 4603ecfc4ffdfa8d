// Path text rules of both flavours (Windows and POSIX), pure so that each host can test both.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path.h"

namespace platform {
namespace {

enum class Kind { cur_dir, parent_dir, normal };

struct Component {
  size_t begin;
  size_t end;
  Kind kind;
};

// A path split into its prefix and root (kept as one leading span) and its components. Empty
// components and "." ones (but a leading "." of a plain relative path) carry no meaning and are
// dropped, so "a/./b//" has the components a and b.
struct Parsed {
  size_t head_end = 0;  // prefix ("C:", "\\server\share") plus the root separator, if any
  bool has_head = false;
  std::vector<Component> components;
};

constexpr std::string_view VERBATIM_PREFIX = "\\\\?\\";

bool is_win_separator(char c) { return c == '\\' || c == '/'; }
bool is_posix_separator(char c) { return c == '/'; }

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_bare_drive(std::string_view path) {
  return path.size() == 2 && is_ascii_letter(path[0]) && path[1] == ':';
}

bool is_drive_at(std::string_view path, size_t at) {
  return path.size() >= at + 2 && is_ascii_letter(path[at]) && path[at + 1] == ':';
}

// The end of the component that starts at `at`.
size_t component_end(std::string_view path, size_t at, bool (*is_separator)(char)) {
  while (at < path.size() && !is_separator(path[at])) ++at;
  return at;
}

bool is_backslash(char c) { return c == '\\'; }

// "server\share" from `at` on: the end of the share.
size_t server_share_end(std::string_view path, size_t at, bool (*is_separator)(char)) {
  size_t i = component_end(path, at, is_separator);
  if (i < path.size()) i = component_end(path, i + 1, is_separator);
  return i;
}

// The length of a Windows prefix: "C:", a UNC "\\server\share" (either separator), or a
// verbatim one, whose parts only a backslash separates: "\\?\C:", "\\?\UNC\server\share" or
// "\\?\" with one component (a volume name).
size_t win_prefix_length(std::string_view path) {
  if (is_drive_at(path, 0)) return 2;
  if (path.starts_with(VERBATIM_PREFIX)) {
    const size_t at = VERBATIM_PREFIX.size();
    if (is_drive_at(path, at)) return at + 2;
    if (path.substr(at).starts_with("UNC\\")) return server_share_end(path, at + 4, is_backslash);
    return component_end(path, at, is_backslash);
  }
  if (path.size() >= 2 && is_win_separator(path[0]) && is_win_separator(path[1])) {
    return server_share_end(path, 2, is_win_separator);
  }
  return 0;
}

template <bool (*is_separator)(char)>
Parsed parse_body(std::string_view path, size_t prefix_length) {
  Parsed parsed;
  size_t i = prefix_length;
  bool has_root = i < path.size() && is_separator(path[i]);
  if (has_root) ++i;
  parsed.head_end = i;
  parsed.has_head = i > 0;
  while (i < path.size()) {
    while (i < path.size() && is_separator(path[i])) ++i;
    size_t begin = i;
    while (i < path.size() && !is_separator(path[i])) ++i;
    if (begin == i) break;
    std::string_view text = path.substr(begin, i - begin);
    if (text == ".") {
      if (parsed.has_head || !parsed.components.empty()) continue;
      parsed.components.push_back({begin, i, Kind::cur_dir});
    } else {
      parsed.components.push_back({begin, i, text == ".." ? Kind::parent_dir : Kind::normal});
    }
  }
  return parsed;
}

Parsed parse_win(std::string_view path) {
  if (path.starts_with(VERBATIM_PREFIX))
    return parse_body<is_backslash>(path, win_prefix_length(path));
  return parse_body<is_win_separator>(path, win_prefix_length(path));
}

Parsed parse_posix(std::string_view path) { return parse_body<is_posix_separator>(path, 0); }

std::optional<std::string> parent_of(std::string_view path, const Parsed& parsed) {
  if (parsed.components.empty()) return std::nullopt;
  if (parsed.components.size() == 1) return std::string(path.substr(0, parsed.head_end));
  const Component& previous = parsed.components[parsed.components.size() - 2];
  return std::string(path.substr(0, previous.end));
}

std::optional<std::string> file_name_of(std::string_view path, const Parsed& parsed) {
  if (parsed.components.empty()) return std::nullopt;
  const Component& last = parsed.components.back();
  if (last.kind != Kind::normal) return std::nullopt;
  return std::string(path.substr(last.begin, last.end - last.begin));
}

PathParts parts_of(std::string_view path, const Parsed& parsed) {
  PathParts parts{std::string(path.substr(0, parsed.head_end)), {}};
  for (const Component& c : parsed.components) {
    if (c.kind != Kind::cur_dir) parts.names.emplace_back(path.substr(c.begin, c.end - c.begin));
  }
  return parts;
}

// The last dot splits stem and extension, except a dot that starts the name.
std::optional<std::string> stem_of(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  size_t dot = name->rfind('.');
  if (dot == std::string::npos || dot == 0) return name;
  return name->substr(0, dot);
}

std::optional<std::string> extension_of(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  size_t dot = name->rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return name->substr(dot + 1);
}

}  // namespace

namespace win_path {

std::string join(std::string_view base, std::string_view part) {
  std::string out(base);
  if (!base.empty() && !is_win_separator(base.back()) && !is_bare_drive(base)) out += '\\';
  out += part;
  return out;
}

std::optional<std::string> parent(std::string_view path) {
  return parent_of(path, parse_win(path));
}

std::optional<std::string> file_name(std::string_view path) {
  return file_name_of(path, parse_win(path));
}

std::optional<std::string> stem(std::string_view path) { return stem_of(file_name(path)); }

std::optional<std::string> extension(std::string_view path) {
  return extension_of(file_name(path));
}

std::string verbatim(std::string_view full) {
  if (full.starts_with(VERBATIM_PREFIX)) return std::string(full);
  if (full.starts_with("\\\\.\\"))
    return std::string(VERBATIM_PREFIX) + std::string(full.substr(4));
  if (is_drive_at(full, 0) && full.size() > 2 && is_win_separator(full[2])) {
    return std::string(VERBATIM_PREFIX) + std::string(full);
  }
  if (full.size() > 2 && is_win_separator(full[0]) && is_win_separator(full[1])) {
    return std::string(VERBATIM_PREFIX) + "UNC\\" + std::string(full.substr(2));
  }
  return std::string(full);
}

PathParts split(std::string_view path) { return parts_of(path, parse_win(path)); }

}  // namespace win_path

namespace posix_path {

std::string join(std::string_view base, std::string_view part) {
  std::string out(base);
  if (!base.empty() && base.back() != '/') out += '/';
  out += part;
  return out;
}

std::optional<std::string> parent(std::string_view path) {
  return parent_of(path, parse_posix(path));
}

std::optional<std::string> file_name(std::string_view path) {
  return file_name_of(path, parse_posix(path));
}

std::optional<std::string> stem(std::string_view path) { return stem_of(file_name(path)); }

std::optional<std::string> extension(std::string_view path) {
  return extension_of(file_name(path));
}

PathParts split(std::string_view path) { return parts_of(path, parse_posix(path)); }

}  // namespace posix_path

}  // namespace platform
