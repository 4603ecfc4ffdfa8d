// Handles of the Win32 half: closed on every way out, and the metadata handle that reaches
// files and folders alike.
#pragma once

#include <windows.h>

#include <string_view>

#include "utf16.h"

namespace platform {

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { close_now(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  bool close_now() {
    bool ok = !valid() || CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE h_;
};

enum class Links { followed, not_followed };

// The entry a path names, for its metadata: opening with no access rights and backup semantics
// reaches files and folders alike. With links not followed, a link or junction is opened itself.
inline HANDLE open_for_metadata(std::string_view path, Links links = Links::followed) {
  if (path.empty()) return INVALID_HANDLE_VALUE;
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
  if (links == Links::not_followed) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  return CreateFileW(win32::to_utf16(path).c_str(), 0,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     flags, nullptr);
}

}  // namespace platform
