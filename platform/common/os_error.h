// The system error as the failure the user sees, for the calls of both halves of the layer.
#pragma once

#include "platform/error.h"
#include "platform/result.h"

namespace platform {

// `code` is errno on POSIX and a Win32 error code on Windows.
inline Error error_of(int code) { return Error{system_error_text(code)}; }

// The calling thread's last error (errno, or GetLastError on Windows).
inline Error last_error() { return Error{last_error_text()}; }

}  // namespace platform
