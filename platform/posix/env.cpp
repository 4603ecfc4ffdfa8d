// Environment variables, the program folder and the temporary folder on POSIX.
#include "platform/env.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "kzm4/text.h"

namespace platform {
namespace {

// Rejects any text with an embedded NUL, since the C string handed to the system would end there
// and name a different variable or value.
bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace

// None for an empty name as well; the value is copied out of the environment before it is
// returned.
std::optional<std::string> get_env(std::string_view name) {
  if (name.empty() || holds_nul(name)) return std::nullopt;
  const char* value = std::getenv(std::string(name).c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

// Like get_env, but none when the bytes are not valid UTF-8, so a caller that wants text never
// gets raw bytes.
std::optional<std::string> get_env_text(std::string_view name) {
  auto value = get_env(name);
  if (!value || !kzm4::is_valid_utf8(*value)) return std::nullopt;
  return value;
}

bool set_env(std::string_view name, std::string_view value) {
  // A NUL would silently cut the text short.
  if (name.empty() || holds_nul(name) || holds_nul(value)) return false;
  return ::setenv(std::string(name).c_str(), std::string(value).c_str(), 1) == 0;
}

// readlink neither ends the text with a NUL nor says when it cut it short, so a result that fills
// the whole buffer is retried with double the size (256 bytes read into 256 leads to 512). The
// empty string when the link cannot be read.
std::string program_file() {
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  return buffer;
}

// TMPDIR, or "/tmp/" when it is unset or empty; a '/' is added where missing, so "/var/tmp" gives
// "/var/tmp/".
std::optional<std::string> temp_folder() {
  std::string folder = get_env("TMPDIR").value_or(std::string());
  if (folder.empty()) folder = "/tmp/";
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace platform
