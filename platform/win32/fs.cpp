// File queries, whole-file reads and writes, and copies on Windows, through the Win32 API.
#include "platform/fs.h"

#include <windows.h>

#include <atomic>
#include <climits>
#include <optional>
#include <string>

#include "../common/clearing_check.h"
#include "full_path.h"
#include "platform/error.h"
#include "platform/path.h"
#include "utf16.h"

namespace platform {
namespace {

using win32::to_utf16;

Error error_of(DWORD code) { return Error{system_error_text(static_cast<int>(code))}; }
Error last_error() { return error_of(GetLastError()); }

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

// The entry a path names, for its metadata: opening with no access rights and backup semantics
// reaches files and folders alike. Links are followed unless `flags` holds
// FILE_FLAG_OPEN_REPARSE_POINT (GetFileAttributesW would stop at a link).
HANDLE open_for_metadata(std::string_view path, DWORD flags = 0) {
  if (path.empty()) return INVALID_HANDLE_VALUE;
  return CreateFileW(to_utf16(path).c_str(), 0,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

// The metadata of the entry a path names, links followed.
bool query(std::string_view path, BY_HANDLE_FILE_INFORMATION& info) {
  Handle h(open_for_metadata(path));
  return h.valid() && GetFileInformationByHandle(h.get(), &info);
}

// A name no other writer of the same folder picks: the process id, a counter and the clock.
std::string temporary_name(std::string_view target_name) {
  static std::atomic<unsigned> counter{0};
  std::string name = ".";
  name += target_name;
  name += ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++) + "-" +
          std::to_string(GetTickCount64() % 1000000007);
  return name;
}

bool write_all(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(h, bytes.data(), chunk, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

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
  if (path.empty()) return error_of(ERROR_PATH_NOT_FOUND);
  if (!query(path, info)) return last_error();
  return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

namespace {

// Where the open file lies, links and junctions resolved and long names in place of short
// ones, as "\\?\C:\..." or "\\?\UNC\...". Some file systems cannot say, and wine cannot for a
// long path.
Result<std::string> final_path(HANDLE h) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return last_error();
    if (n < buffer.size()) {
      buffer.resize(n);
      return win32::to_utf8(buffer);
    }
    // Too small: n is the size needed. A size that does not grow would loop for ever.
    if (n <= buffer.size() || n > 32768 * 4) return error_of(ERROR_BUFFER_OVERFLOW);
    buffer.assign(n, L'\0');
  }
}

// The identity of what the path names, links followed; 0 or the system's error code.
DWORD identity_of(const std::string& path, clearing::Identity& id) {
  Handle h(open_for_metadata(path));
  BY_HANDLE_FILE_INFORMATION info;
  if (!h.valid() || !GetFileInformationByHandle(h.get(), &info)) return GetLastError();
  id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return 0;
}

class Win32Resolver final : public clearing::Resolver {
 public:
  Result<clearing::Identity> identity(const std::string& path) override {
    clearing::Identity id;
    if (DWORD code = identity_of(path, id)) return error_of(code);
    return id;
  }
  Result<std::string> real_path(const std::string& path) override {
    Handle h(open_for_metadata(path));
    if (!h.valid()) return last_error();
    return final_path(h.get());
  }
  // The attributes by name mark a link: a handle opened on the link itself would do on Windows,
  // but wine's follows a link to a folder.
  Result<bool> is_link(const std::string& path) override {
    DWORD attributes = GetFileAttributesW(to_utf16(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  }
  std::optional<std::string> parent(const std::string& path) override {
    return win_path::parent(path);
  }
  std::optional<std::string> file_name(const std::string& path) override {
    return win_path::file_name(path);
  }
};

}  // namespace

Result<bool> clearing_reaches(std::string_view folder, std::string_view path) {
  // Verbatim full paths: the check then sees each folder as it is named, whatever its length.
  clearing::Identity cleared;
  if (DWORD code = identity_of(verbatim_full_path(folder), cleared)) {
    // Nothing is cleared where there is no folder.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return false;
    return error_of(code);
  }
  Win32Resolver system;
  return clearing::reaches(system, cleared, verbatim_full_path(path));
}

Result<std::string> read_file(std::string_view path) {
  Handle h(CreateFileW(to_utf16(path).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) return last_error();
  std::string bytes;
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h.get(), buffer, sizeof buffer, &n, nullptr)) return last_error();
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  return bytes;
}

namespace {

// Moving over a folder or a read-only file must fail, whatever the file system allows: the
// player's read-only files keep their content.
Status check_replaceable(std::string_view path) {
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
Status with_temporary(std::string_view path, std::wstring& temporary, Make make) {
  auto name = win_path::file_name(path);
  auto folder = win_path::parent(path);
  if (!name || !folder) return error_of(ERROR_INVALID_NAME);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = to_utf16(win_path::join(*folder, temporary_name(*name)));
    if (make(temporary)) return std::nullopt;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
      return last_error();
    }
  }
  return error_of(ERROR_FILE_EXISTS);
}

Status move_over(const std::wstring& temporary, std::string_view target) {
  if (!MoveFileExW(temporary.c_str(), to_utf16(target).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DWORD code = GetLastError();
    DeleteFileW(temporary.c_str());
    return error_of(code);
  }
  return std::nullopt;
}

}  // namespace

Status write_file(std::string_view path, std::string_view bytes) {
  if (auto refused = check_replaceable(path)) return refused;
  std::wstring temporary;
  HANDLE created = INVALID_HANDLE_VALUE;
  if (auto failed = with_temporary(path, temporary, [&](const std::wstring& name) {
        created = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        return created != INVALID_HANDLE_VALUE;
      })) {
    return failed;
  }
  Handle h(created);
  auto fail = [&](DWORD code) -> Status {
    h.close_now();
    DeleteFileW(temporary.c_str());
    return error_of(code);
  };
  if (!write_all(h.get(), bytes)) return fail(GetLastError());
  if (!FlushFileBuffers(h.get())) return fail(GetLastError());
  if (!h.close_now()) return fail(GetLastError());
  return move_over(temporary, path);
}

Status copy_file(std::string_view from, std::string_view to) {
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
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) DeleteFileW(name.c_str());
        SetLastError(code);
        return false;
      })) {
    return failed;
  }
  // A read-only source gives a read-only copy; the target must stay replaceable next time.
  DWORD attributes = GetFileAttributesW(temporary.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    SetFileAttributesW(temporary.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  return move_over(temporary, to);
}

}  // namespace platform
