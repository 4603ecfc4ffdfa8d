// Folders on Windows: listing, creating, moving, removing trees; absolute paths; the log file.
#include <windows.h>

#include <string>
#include <vector>

#include "../common/tree_removal.h"
#include "full_path.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "utf16.h"

namespace platform {
namespace {

using win32::to_utf16;
using win32::to_utf8;

Error error_of(DWORD code) { return Error{system_error_text(static_cast<int>(code))}; }
Error last_error() { return error_of(GetLastError()); }

class Find {
 public:
  explicit Find(HANDLE h) : h_(h) {}
  ~Find() {
    if (h_ != INVALID_HANDLE_VALUE) FindClose(h_);
  }
  Find(const Find&) = delete;
  Find& operator=(const Find&) = delete;
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

bool is_dot_or_dot_dot(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// Calls `each` with every entry's find data, "." and ".." left out; links are not followed.
template <class Each>
Status for_each_entry(std::string_view path, Each each) {
  std::wstring pattern = to_utf16(win_path::join(path.empty() ? "." : path, "*"));
  WIN32_FIND_DATAW data;
  Find find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                             nullptr, FIND_FIRST_EX_LARGE_FETCH));
  if (find.get() == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return std::nullopt;
    return last_error();
  }
  do {
    if (!is_dot_or_dot_dot(data.cFileName)) each(data);
  } while (FindNextFileW(find.get(), &data));
  if (GetLastError() != ERROR_NO_MORE_FILES) return last_error();
  return std::nullopt;
}

std::vector<std::wstring_view> components(std::wstring_view path) {
  std::vector<std::wstring_view> parts;
  while (!path.empty()) {
    size_t slash = path.find_first_of(L"\\/");
    std::wstring_view part = path.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::wstring_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

bool same_name(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

Result<std::vector<FolderEntry>> list_folder(std::string_view path) {
  std::vector<FolderEntry> entries;
  Status status = for_each_entry(path, [&](const WIN32_FIND_DATAW& data) {
    FolderEntry entry{to_utf8(data.cFileName), false, 0};
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // A link or junction: what it leads to decides.
      entry.is_folder = is_directory(win_path::join(path, entry.name));
    } else {
      entry.is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    if (!entry.is_folder) {
      entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    entries.push_back(std::move(entry));
  });
  if (status) return *status;
  return entries;
}

Status create_folders(std::string_view path) {
  std::string folder(path);
  if (folder.empty() || is_directory(folder)) return std::nullopt;
  if (auto parent = win_path::parent(folder); parent && !parent->empty()) {
    if (auto failed = create_folders(*parent)) return failed;
  }
  if (!CreateDirectoryW(to_utf16(folder).c_str(), nullptr)) {
    DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS && is_directory(folder)) return std::nullopt;
    return error_of(code);
  }
  return std::nullopt;
}

Status rename_replacing(std::string_view from, std::string_view to) {
  if (!MoveFileExW(to_utf16(from).c_str(), to_utf16(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return last_error();
  }
  return std::nullopt;
}

namespace {

class Win32Tree final : public tree_removal::FileSystem {
 public:
  // GetFileAttributesW reports the entry itself, never what a link or junction leads to. (A
  // handle opened with FILE_FLAG_OPEN_REPARSE_POINT would do on Windows, but wine's follows a
  // link to a folder and shows it as a plain folder; only the attributes by name mark it.)
  Result<tree_removal::EntryKind> kind(const std::string& path) override {
    DWORD attributes =
        path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(to_utf16(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      return path.empty() ? error_of(ERROR_PATH_NOT_FOUND) : last_error();
    }
    return tree_removal::kind_of_windows_attributes(attributes);
  }
  Result<std::vector<std::string>> names(const std::string& folder) override {
    std::vector<std::string> out;
    if (auto failed = for_each_entry(folder, [&](const WIN32_FIND_DATAW& data) {
          out.push_back(to_utf8(data.cFileName));
        })) {
      return *failed;
    }
    return out;
  }
  Status remove_file(const std::string& path) override {
    return check(DeleteFileW(to_utf16(path).c_str()));
  }
  Status remove_empty_folder(const std::string& path) override {
    return check(RemoveDirectoryW(to_utf16(path).c_str()));
  }
  // Both calls remove a link itself, not its target: a junction or folder link is a folder
  // entry, any other link a file entry.
  Status remove_link(const std::string& path, tree_removal::EntryKind kind) override {
    std::wstring wide = to_utf16(path);
    return check(kind == tree_removal::EntryKind::folder_link ? RemoveDirectoryW(wide.c_str())
                                                              : DeleteFileW(wide.c_str()));
  }
  std::string join(const std::string& folder, const std::string& name) override {
    return win_path::join(folder, name);
  }

 private:
  static Status check(BOOL ok) {
    if (!ok) return last_error();
    return std::nullopt;
  }
};

}  // namespace

Status remove_tree(std::string_view path) {
  Win32Tree tree;
  // Verbatim all the way down: an entry named "B." or "...." must not name "B" or its folder.
  return tree_removal::remove_tree(tree, verbatim_full_path(path));
}

std::string verbatim_full_path(std::string_view path) {
  // GetFullPathNameW would fold and trim a verbatim path under wine; it is full already.
  if (path.starts_with("\\\\?\\")) return std::string(path);
  return win_path::verbatim(absolute_path(path));
}

std::string absolute_path(std::string_view path) {
  std::wstring wide = to_utf16(path.empty() ? "." : path);
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n =
        GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (n == 0) return std::string(path);
    if (n < buffer.size()) {
      buffer.resize(n);
      return to_utf8(buffer);
    }
    buffer.resize(n);
  }
}

bool path_is_within(std::string_view path, std::string_view folder) {
  std::wstring inner_text = to_utf16(path), outer_text = to_utf16(folder);
  std::vector<std::wstring_view> inner = components(inner_text);
  std::vector<std::wstring_view> outer = components(outer_text);
  if (inner.size() < outer.size()) return false;
  for (size_t i = 0; i < outer.size(); ++i) {
    if (!same_name(inner[i], outer[i])) return false;
  }
  return true;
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
  HANDLE h = CreateFileW(wide.c_str(), FILE_APPEND_DATA, share, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return last_error();
  return AppendFile(reinterpret_cast<std::intptr_t>(h));
}

AppendFile::AppendFile(AppendFile&& other) noexcept : native_(other.native_) { other.native_ = -1; }

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
  if (this != &other) {
    if (native_ != -1) CloseHandle(reinterpret_cast<HANDLE>(native_));
    native_ = other.native_;
    other.native_ = -1;
  }
  return *this;
}

AppendFile::~AppendFile() {
  if (native_ != -1) CloseHandle(reinterpret_cast<HANDLE>(native_));
}

Status AppendFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(native_), bytes.data(), chunk, &written, nullptr)) {
      return last_error();
    }
    bytes.remove_prefix(written);
  }
  return std::nullopt;
}

}  // namespace platform
