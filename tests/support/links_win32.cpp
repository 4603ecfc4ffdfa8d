// Windows: wine makes no links itself, but shows a link to a folder that the host made as a
// reparse point, so under wine the host's ln makes them; on Windows a symbolic link needs
// developer mode or the right to make one.
#include <windows.h>

#include <string>

#include "test_support.h"

namespace kzm4::test {
namespace {

// Wine's own exports, found at run time: none of them exists on Windows.
using UnixFileName = char*(CDECL*)(const wchar_t*);
using UnixSpawn = long(CDECL*)(char* const argv[], int wait);

bool under_wine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"); }

std::optional<std::string> unix_name(std::string_view path) {
  auto to_unix = reinterpret_cast<UnixFileName>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
  if (!to_unix) return std::nullopt;
  char* name = to_unix(fs_path(path).wstring().c_str());
  if (!name) return std::nullopt;
  std::string out(name);
  HeapFree(GetProcessHeap(), 0, name);
  return out;
}

bool host_link(std::string_view target, std::string_view at) {
  auto spawn = reinterpret_cast<UnixSpawn>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp"));
  auto unix_target = unix_name(target), unix_at = unix_name(at);
  if (!spawn || !unix_target || !unix_at) return false;
  std::string ln = "/bin/ln", s = "-s";
  char* argv[] = {ln.data(), s.data(), unix_target->data(), unix_at->data(), nullptr};
  return spawn(argv, 1) == 0 &&
         GetFileAttributesW(fs_path(at).wstring().c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool make_link(std::string_view target, std::string_view at) {
  DWORD attributes = GetFileAttributesW(fs_path(target).wstring().c_str());
  bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  if (under_wine()) return folder && host_link(target, at);
  DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  if (folder) flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
  return CreateSymbolicLinkW(fs_path(at).wstring().c_str(), fs_path(target).wstring().c_str(),
                             flags);
}

bool folder_links_removable() { return !under_wine(); }

}  // namespace kzm4::test
