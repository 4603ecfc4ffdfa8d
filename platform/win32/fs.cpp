// File queries, whole-file reads and writes, copies and the log file on Windows.
#include "platform/fs.h"

#include <windows.h>

#include <climits>
#include <optional>
#include <string>

#include "../common/os_error.h"
#include "../common/temporary_name.h"
#include "handles.h"
#include "platform/path.h"
#include "utf16.h"

namespace platform {
namespace {

using win32::to_utf16;

// The metadata of the entry a path names, links followed.
bool query(std::string_view path, BY_HANDLE_FILE_INFORMATION& info) {
  // The Handle closes the metadata handle on return; an empty path yields an invalid handle
  // without any system call, so the query fails.
  Handle h(open_for_metadata(path));
  return h.valid() && GetFileInformationByHandle(h.get(), &info);
}

bool write_all(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    // Each WriteFile takes at most 1 GiB, since its length is a DWORD. A 3 GiB buffer goes out in
    // three calls, and a partial write only drops the bytes actually written before the loop
    // continues.
    DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(h, bytes.data(), chunk, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

// True only when the entry can be opened and its information read, so an entry that cannot be
// opened counts as absent.
bool path_exists(std::string_view path) {
  BY_HANDLE_FILE_INFORMATION info;
  return query(path, info);
}

bool is_directory(std::string_view path) {
  BY_HANDLE_FILE_INFORMATION info;
  return query(path, info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Result<std::uint64_t> file_size(std::string_view path) {
  BY_HANDLE_FILE_INFORMATION info;
  // No system call runs for an empty path, so last_error() would report a stale code; a definite
  // one is given instead.
  if (path.empty()) return error_of(ERROR_PATH_NOT_FOUND);
  if (!query(path, info)) return last_error();
  // High and low halves joined: high 1 and low 16 give 4294967312 bytes.
  return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

Result<std::string> read_file(std::string_view path) {
  // The sharing flags let other processes read, write or delete the file while it is being read.
  Handle h(CreateFileW(to_utf16(path).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) return last_error();
  std::string bytes;
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    // The size is not asked in advance; 64 KiB reads go on until a read returns zero bytes, which
    // marks the end.
    if (!ReadFile(h.get(), buffer, sizeof buffer, &n, nullptr)) return last_error();
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  return bytes;
}

namespace {

// Moving over a folder or a read-only file must fail, whatever the file system allows: the
// player's read-only files keep their content.
Failure check_replaceable(std::string_view path) {
  // An empty or missing target is not refused; only an existing folder or read-only file is.
  DWORD attributes =
      path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(to_utf16(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
    return error_of(ERROR_ACCESS_DENIED);
  }
  return std::nullopt;
}

// A name for a temporary file beside `path`, tried by `make` until one is free.
template <class Make>
Failure with_temporary(std::string_view path, std::wstring& temporary, Make make) {
  auto name = win_path::file_name(path);
  auto folder = win_path::parent(path);
  if (!name || !folder) return error_of(ERROR_INVALID_NAME);
  // Only a name collision leads to another try. Any other error returns at once, and 100
  // collisions in a row give ERROR_FILE_EXISTS.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = to_utf16(
        win_path::join(*folder, temporary_name(*name, GetCurrentProcessId(), GetTickCount64())));
    if (make(temporary)) return std::nullopt;
    // `make` must leave the system's last error set when it fails, since this check reads it.
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
      return last_error();
    }
  }
  return error_of(ERROR_FILE_EXISTS);
}

Failure move_over(const std::wstring& temporary, std::string_view target) {
  // MOVEFILE_WRITE_THROUGH returns only once the move is on disk.
  if (!MoveFileExW(temporary.c_str(), to_utf16(target).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // The code is saved first because DeleteFileW can overwrite the last error.
    DWORD code = GetLastError();
    DeleteFileW(temporary.c_str());
    return error_of(code);
  }
  return std::nullopt;
}

}  // namespace

Failure write_file(std::string_view path, std::string_view bytes) {
  // Refused before any temporary file exists, so nothing is left to clean up.
  if (auto refused = check_replaceable(path)) return refused;
  std::wstring temporary;
  HANDLE created = INVALID_HANDLE_VALUE;
  if (auto failed = with_temporary(path, temporary, [&](const std::wstring& name) {
        // CREATE_NEW fails on an existing name, which triggers another try; share mode 0 keeps
        // others out while the bytes are written.
        created = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        return created != INVALID_HANDLE_VALUE;
      })) {
    return failed;
  }
  // From here the Handle owns the file, so every return closes it.
  Handle h(created);
  auto fail = [&](DWORD code) -> Failure {
    // The file was opened with no sharing, so it must be closed before DeleteFileW can remove it.
    h.close_now();
    DeleteFileW(temporary.c_str());
    return error_of(code);
  };
  if (!write_all(h.get(), bytes)) return fail(GetLastError());
  // Flushed before the move, so the target is replaced only by content already on disk.
  if (!FlushFileBuffers(h.get())) return fail(GetLastError());
  if (!h.close_now()) return fail(GetLastError());
  return move_over(temporary, path);
}

Failure copy_file(std::string_view from, std::string_view to) {
  // A folder as source is refused as access denied.
  if (is_directory(from)) return error_of(ERROR_ACCESS_DENIED);
  if (auto refused = check_replaceable(to)) return refused;
  std::wstring source = to_utf16(from);
  std::wstring temporary;
  if (auto failed = with_temporary(to, temporary, [&](const std::wstring& name) {
        // Fails on an existing name, so a free one is never a file of someone else.
        if (CopyFileExW(source.c_str(), name.c_str(), nullptr, nullptr, nullptr,
                        COPY_FILE_FAIL_IF_EXISTS)) {
          return true;
        }
        DWORD code = GetLastError();
        // A failed copy may leave a partial file under the new name, so it is deleted. A collision
        // leaves the other file alone, and SetLastError restores the code that with_temporary
        // checks.
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) DeleteFileW(name.c_str());
        SetLastError(code);
        return false;
      })) {
    return failed;
  }
  // A read-only source gives a read-only copy; the target must stay replaceable next time.
  DWORD attributes = GetFileAttributesW(temporary.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    // The result is ignored; the move proceeds even if the flag stays set.
    SetFileAttributesW(temporary.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  return move_over(temporary, to);
}

Result<AppendFile> AppendFile::open(std::string_view path, bool truncate) {
  if (path.empty()) return error_of(ERROR_PATH_NOT_FOUND);
  std::wstring wide = to_utf16(path);
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  if (truncate) {
    // Truncating takes write access, which writes at the handle's own position; the log is
    // then opened again for appending only.
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return last_error();
    CloseHandle(h);
  }
  // OPEN_ALWAYS creates a missing log. FILE_APPEND_DATA without plain write access makes every
  // write land at the end of the file, even with other writers.
  HANDLE h = CreateFileW(wide.c_str(), FILE_APPEND_DATA, share, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return last_error();
  return AppendFile(reinterpret_cast<std::intptr_t>(h));
}

void AppendFile::close() {
  // -1 marks a closed AppendFile, so closing twice is harmless.
  if (native_ != -1) CloseHandle(reinterpret_cast<HANDLE>(native_));
  native_ = -1;
}

Failure AppendFile::write(std::string_view bytes) {
  if (!write_all(reinterpret_cast<HANDLE>(native_), bytes)) return last_error();
  return std::nullopt;
}

}  // namespace platform
