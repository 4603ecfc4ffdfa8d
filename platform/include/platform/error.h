// The system error text shown to the user.
#pragma once

#include <string>

namespace platform {

// "{message} (os error {code})", the system's message with trailing white space removed.
// `code` is errno on POSIX and a Win32 error code on Windows.
std::string system_error_text(int code);

// The text for the calling thread's last error (errno, or GetLastError on Windows).
std::string last_error_text();

}  // namespace platform
