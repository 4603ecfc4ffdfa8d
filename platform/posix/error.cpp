// The system error text on POSIX: strerror's message and the errno value.
#include "platform/error.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace platform {
namespace {

// strerror_r comes in a GNU form (returns the text) and an XSI form (fills the buffer).
[[maybe_unused]] const char* message_of(const char* gnu_result, const char*) { return gnu_result; }
[[maybe_unused]] const char* message_of(int xsi_result, const char* buffer) {
  return xsi_result == 0 ? buffer : "Unknown error";
}

std::string trim_right(std::string text) {
  while (!text.empty() && (text.back() == ' ' || (text.back() >= '\t' && text.back() <= '\r'))) {
    text.pop_back();
  }
  return text;
}

}  // namespace

std::string system_error_text(int code) {
  char buffer[256] = {};
  std::string message = trim_right(message_of(strerror_r(code, buffer, sizeof buffer), buffer));
  return message + " (os error " + std::to_string(code) + ")";
}

std::string last_error_text() { return system_error_text(errno); }

}  // namespace platform
