// Folders on Windows: listing, creating, moving, removing trees, what clearing one reaches;
// absolute paths.
#include "platform/folders.h"

#include <windows.h>
#include <winioctl.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "../common/clearing_check.h"
#include "../common/folders_common.h"
#include "../common/os_error.h"
#include "../common/tree_removal.h"
#include "../common/utf16.h"
#include "handles.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "utf16.h"

namespace platform {
namespace {

using win32::to_utf16;
using win32::to_utf8;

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
Failure for_each_entry(std::string_view path, Each each) {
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

// Letter case ignored, as the file system does.
bool same_name(std::string_view a, std::string_view b) {
  std::wstring wide_a = to_utf16(a), wide_b = to_utf16(b);
  return CompareStringOrdinal(wide_a.data(), static_cast<int>(wide_a.size()), wide_b.data(),
                              static_cast<int>(wide_b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

Result<std::vector<FolderEntry>> list_folder(std::string_view path) {
  std::vector<FolderEntry> entries;
  Failure failed = for_each_entry(path, [&](const WIN32_FIND_DATAW& data) {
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
  if (failed) return *failed;
  return entries;
}

Failure create_folders(std::string_view path) {
  return folders::create_folders(std::string(path), win_path::parent, [](const std::string& one) {
    if (CreateDirectoryW(to_utf16(one).c_str(), nullptr)) return folders::Attempt{};
    DWORD code = GetLastError();
    return folders::Attempt{error_of(code), code == ERROR_ALREADY_EXISTS};
  });
}

Failure rename_replacing(std::string_view from, std::string_view to) {
  if (!MoveFileExW(to_utf16(from).c_str(), to_utf16(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return last_error();
  }
  return std::nullopt;
}

namespace {

// The path made full as Windows itself does on opening it, then verbatim ("\\\\?\\C:\\..."): what
// is joined to it afterwards is taken as it stands, trailing dots and spaces included.
std::string verbatim_full_path(std::string_view path) {
  // GetFullPathNameW would fold and trim a verbatim path under wine; it is full already.
  if (path.starts_with("\\\\?\\")) return std::string(path);
  return win_path::verbatim(absolute_path(path));
}

struct Attributes {
  DWORD attributes = 0;
  DWORD reparse_tag = 0;  // of a reparse point
};

// GetFileAttributesW reports the entry itself, never what a link or junction leads to. (A
// handle opened with FILE_FLAG_OPEN_REPARSE_POINT would do on Windows, but wine's follows a link
// to a folder and shows it as a plain folder; only the attributes by name mark it.) The listing
// of the entry alone gives a reparse point's tag.
Result<Attributes> entry_attributes(const std::string& path) {
  if (path.empty()) return error_of(ERROR_PATH_NOT_FOUND);
  std::wstring wide = to_utf16(path);
  Attributes out{GetFileAttributesW(wide.c_str()), 0};
  if (out.attributes == INVALID_FILE_ATTRIBUTES) return last_error();
  // Wine marks a drive's root as a reparse point when the drive is a link of its host; a root
  // has no listing of its own to give a tag, and the system never follows it as a link.
  if ((out.attributes & FILE_ATTRIBUTE_REPARSE_POINT) && win_path::parent(path)) {
    WIN32_FIND_DATAW data;
    Find find(
        FindFirstFileExW(wide.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
    if (find.get() == INVALID_HANDLE_VALUE) return last_error();
    out.reparse_tag = data.dwReserved0;
  }
  return out;
}

class Win32Tree final : public tree_removal::FileSystem {
 public:
  Result<tree_removal::EntryKind> kind(const std::string& path) override {
    auto attributes = entry_attributes(path);
    if (!attributes) return attributes.error();
    return tree_removal::kind_of_windows_entry(attributes.value().attributes,
                                               attributes.value().reparse_tag);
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
  Failure remove_file(const std::string& path) override {
    return check(DeleteFileW(to_utf16(path).c_str()));
  }
  Failure remove_empty_folder(const std::string& path) override {
    return check(RemoveDirectoryW(to_utf16(path).c_str()));
  }
  // Both calls remove a link itself, not its target: a junction or folder link is a folder
  // entry, any other link a file entry.
  Failure remove_link(const std::string& path, tree_removal::EntryKind kind) override {
    std::wstring wide = to_utf16(path);
    return check(kind == tree_removal::EntryKind::folder_link ? RemoveDirectoryW(wide.c_str())
                                                              : DeleteFileW(wide.c_str()));
  }
  std::string join(const std::string& folder, const std::string& name) override {
    return win_path::join(folder, name);
  }

 private:
  static Failure check(BOOL ok) {
    if (!ok) return last_error();
    return std::nullopt;
  }
};

}  // namespace

Failure remove_tree(std::string_view path) {
  Win32Tree tree;
  // Verbatim all the way down: an entry named "B." or "...." must not name "B" or its folder.
  return tree_removal::remove_tree(tree, verbatim_full_path(path));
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
  return folders::path_is_within(
      path, folder, [](char c) { return c == '\\' || c == '/'; }, same_name);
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

// The identity of the file a handle names.
DWORD identity_of(HANDLE h, clearing::Identity& id) {
  BY_HANDLE_FILE_INFORMATION info;
  if (h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h, &info)) return GetLastError();
  id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return 0;
}

// The parts of a symbolic link's or junction's reparse data that name its target; the layout
// of REPARSE_DATA_BUFFER, read field by field.
std::optional<std::string> reparse_target(const std::vector<char>& data) {
  constexpr DWORD SYMLINK = 0xA000000C;      // IO_REPARSE_TAG_SYMLINK
  constexpr DWORD MOUNT_POINT = 0xA0000003;  // IO_REPARSE_TAG_MOUNT_POINT
  auto word = [&](std::size_t at) -> std::optional<std::uint32_t> {
    if (at + 2 > data.size()) return std::nullopt;
    return static_cast<std::uint8_t>(data[at]) | static_cast<std::uint8_t>(data[at + 1]) << 8;
  };
  if (data.size() < 8) return std::nullopt;
  DWORD tag;
  std::memcpy(&tag, data.data(), sizeof tag);
  if (tag != SYMLINK && tag != MOUNT_POINT) return std::nullopt;
  auto offset = word(8), length = word(10);
  // A symbolic link's names follow its flags.
  const std::size_t names = tag == SYMLINK ? 20 : 16;
  bool relative = false;
  if (tag == SYMLINK) {
    if (data.size() < 20) return std::nullopt;
    ULONG flags;
    std::memcpy(&flags, data.data() + 16, sizeof flags);
    relative = (flags & 1) != 0;  // SYMLINK_FLAG_RELATIVE
  }
  if (!offset || !length || names + *offset + *length > data.size() || *length % 2) {
    return std::nullopt;
  }
  std::u16string substitute(*length / 2, u'\0');
  std::memcpy(substitute.data(), data.data() + names + *offset, *length);
  return clearing::windows_link_path(utf16_to_utf8(substitute), relative);
}

class Win32Resolver final : public clearing::Resolver {
 public:
  Result<clearing::Entry> entry(const std::string& path) override {
    auto attributes = entry_attributes(path);
    if (!attributes) return attributes.error();
    clearing::Entry entry;
    entry.link = clearing::windows_entry_is_link(attributes.value().attributes,
                                                 attributes.value().reparse_tag);
    Handle h(open_for_metadata(path, Links::not_followed));
    if (DWORD code = identity_of(h.get(), entry.id)) return error_of(code);
    return entry;
  }
  // Wine does not show its host's links as reparse data: then none.
  Result<std::optional<std::string>> link_target(const std::string& path) override {
    Handle h(open_for_metadata(path, Links::not_followed));
    if (!h.valid()) return last_error();
    std::vector<char> data(16 * 1024);  // MAXIMUM_REPARSE_DATA_BUFFER_SIZE
    DWORD size = 0;
    if (!DeviceIoControl(h.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                         static_cast<DWORD>(data.size()), &size, nullptr)) {
      DWORD code = GetLastError();
      if (code == ERROR_NOT_A_REPARSE_POINT || code == ERROR_INVALID_FUNCTION) {
        return std::optional<std::string>();
      }
      return error_of(code);
    }
    data.resize(size);
    return reparse_target(data);
  }
  Result<clearing::Identity> identity(const std::string& path) override {
    clearing::Identity id;
    Handle h(open_for_metadata(path));
    if (DWORD code = identity_of(h.get(), id)) return error_of(code);
    return id;
  }
  Result<std::string> real_path(const std::string& path) override {
    Handle h(open_for_metadata(path));
    if (!h.valid()) return last_error();
    return final_path(h.get());
  }
  PathParts split(const std::string& path) override { return win_path::split(path); }
  std::string join(const std::string& folder, const std::string& name) override {
    return win_path::join(folder, name);
  }
  std::optional<std::string> parent(const std::string& path) override {
    return win_path::parent(path);
  }
};

}  // namespace

Result<bool> clearing_reaches(std::string_view folder, std::string_view path) {
  // Verbatim full paths: the check then sees each folder as it is named, whatever its length.
  const std::string cleared_path = verbatim_full_path(folder);
  clearing::Identity named;
  Handle h(open_for_metadata(cleared_path));
  if (DWORD code = identity_of(h.get(), named)) {
    // Nothing is cleared where there is no folder.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return false;
    return error_of(code);
  }
  Win32Resolver system;
  // Every second name of a folder here is a reparse point, which the walk follows; so what
  // lies below the folder needs no listing of its own.
  auto cleared = clearing::folder_to_clear(system, cleared_path);
  if (!cleared) return cleared.error();
  return clearing::reaches(system, cleared.value(), verbatim_full_path(path));
}

}  // namespace platform
