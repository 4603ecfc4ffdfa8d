// A start-up failure on Windows: a message box when standard error reaches nobody.
#include "platform/error_box.h"

#include <windows.h>

#include "utf16.h"

namespace platform {

void show_error_if_unseen(std::string_view title, std::string_view text) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err != nullptr && err != INVALID_HANDLE_VALUE && GetFileType(err) != FILE_TYPE_UNKNOWN) {
    return;
  }
  MessageBoxW(nullptr, win32::to_utf16(text).c_str(), win32::to_utf16(title).c_str(),
              MB_OK | MB_ICONERROR);
}

}  // namespace platform
