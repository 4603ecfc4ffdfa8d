// The tests' own use of the system on Windows: text that is not Unicode, links, threads.
//
// Wine makes no links itself, but shows a link to a folder that the host made as a reparse
// point, so under wine the host's ln makes them; on Windows a symbolic link needs developer mode
// or the right to make one.
#include <windows.h>

// After windows.h, which it needs.
#include <tlhelp32.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace kzm4::test {

// A variable's value that is not Unicode text holds an unpaired surrogate, which the OS layer's
// UTF-8 cannot express, so the variable is set here directly.
bool set_env_not_unicode(std::string_view name, std::string_view text) {
  std::wstring value = fs_path(text).wstring() + L'\xD800';
  return SetEnvironmentVariableW(fs_path(name).wstring().c_str(), value.c_str()) != 0;
}

namespace {

// Wine's own exports, found at run time: none of them exists on Windows.
using UnixFileName = char*(CDECL*)(const wchar_t*);
using UnixSpawn = long(CDECL*)(char* const argv[], int wait);

template <class Function>
Function wine_export(const wchar_t* module, const char* name) {
  FARPROC found = GetProcAddress(GetModuleHandleW(module), name);
  return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}

bool under_wine() { return wine_export<void (*)()>(L"ntdll.dll", "wine_get_version") != nullptr; }

std::optional<std::string> unix_name(std::string_view path) {
  auto to_unix = wine_export<UnixFileName>(L"kernel32.dll", "wine_get_unix_file_name");
  if (!to_unix) return std::nullopt;
  char* name = to_unix(fs_path(path).wstring().c_str());
  if (!name) return std::nullopt;
  std::string out(name);
  HeapFree(GetProcessHeap(), 0, name);
  return out;
}

// Runs a host program with these arguments and waits for it; false when it could not run.
bool run_on_host(std::vector<std::string> args) {
  auto spawn = wine_export<UnixSpawn>(L"ntdll.dll", "__wine_unix_spawnvp");
  if (!spawn) return false;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return spawn(argv.data(), 1) == 0;
}

bool host_link(std::string_view target, std::string_view at) {
  auto unix_target = unix_name(target), unix_at = unix_name(at);
  return unix_target && unix_at && run_on_host({"/bin/ln", "-s", *unix_target, *unix_at}) &&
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

void remove_test_tree(std::string_view path) {
  // Wine would follow the host's links, and loops on one whose target is gone.
  if (auto unix_path = under_wine() ? unix_name(path) : std::nullopt) {
    if (run_on_host({"/bin/rm", "-rf", *unix_path})) return;
  }
  std::error_code ec;
  std::filesystem::remove_all(fs_path(path), ec);
}

// The threads of the running process, from a snapshot of every process's threads.
std::size_t thread_count() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  const DWORD self = GetCurrentProcessId();
  std::size_t count = 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == self) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

BindMounts::BindMounts() : unavailable_("bind mounts are Linux's") {}
BindMounts::~BindMounts() = default;
testing::AssertionResult BindMounts::bind(std::string_view, std::string_view) {
  return testing::AssertionFailure() << *unavailable_;
}

}  // namespace kzm4::test
