// Starting child processes on Windows with CreateProcessW: a quoted command line, no shell.
#include "platform/process.h"

#include <windows.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "../common/command_line.h"
#include "../common/os_error.h"
#include "utf16.h"

namespace platform {
namespace {

using win32::to_utf16;

HANDLE handle_of(std::intptr_t native) { return reinterpret_cast<HANDLE>(native); }
std::intptr_t native_of(HANDLE h) { return h == nullptr ? -1 : reinterpret_cast<std::intptr_t>(h); }

void close_handle(HANDLE& h) {
  if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  h = nullptr;
}

bool names_equal(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() &&
         CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The parent's environment block with one variable replaced or added; Windows compares the
// names without regard to letter case. Each entry ends in a NUL, one more ends the block.
std::vector<wchar_t> environment_block(const std::pair<std::string, std::string>& set) {
  std::wstring name = to_utf16(set.first);
  std::wstring entry = name + L"=" + to_utf16(set.second);
  std::vector<wchar_t> block;
  bool replaced = false;
  if (wchar_t* strings = GetEnvironmentStringsW()) {
    for (const wchar_t* e = strings; *e; e += wcslen(e) + 1) {
      std::wstring_view current(e);
      // Names may start with '=' (the per-drive folders "=C:=C:\..."), so look from the second.
      size_t equals = current.find(L'=', 1);
      std::wstring_view current_name = current.substr(0, equals);
      if (names_equal(current_name, name)) {
        if (replaced) continue;
        current = entry;
        replaced = true;
      }
      block.insert(block.end(), current.begin(), current.end());
      block.push_back(L'\0');
    }
    FreeEnvironmentStringsW(strings);
  }
  if (!replaced) {
    block.insert(block.end(), entry.begin(), entry.end());
    block.push_back(L'\0');
  }
  block.push_back(L'\0');
  return block;
}

// Starts the child with exactly these standard handles inherited and no other handle.
DWORD create(const SpawnRequest& request, ProgramLookup lookup, HANDLE std_in, HANDLE std_out,
             HANDLE std_err, PROCESS_INFORMATION& pi) {
  std::vector<std::string> argv{request.program};
  argv.insert(argv.end(), request.args.begin(), request.args.end());
  std::wstring command_line = to_utf16(quote_windows_command_line(argv));
  std::wstring program = to_utf16(request.program);
  std::wstring folder = to_utf16(request.working_folder);
  std::vector<wchar_t> environment;
  if (request.set_env) environment = environment_block(*request.set_env);

  std::vector<HANDLE> inherited;
  for (HANDLE h : {std_in, std_out, std_err}) {
    if (h == nullptr || h == INVALID_HANDLE_VALUE) continue;
    bool listed = false;
    for (HANDLE other : inherited) listed = listed || other == h;
    // The handle list refuses duplicates and handles that cannot be inherited.
    if (!listed && SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
      inherited.push_back(h);
    }
  }

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si.StartupInfo;
  std::vector<char> attribute_storage;
  DWORD flags = CREATE_UNICODE_ENVIRONMENT;
  // Without any standard handle (a windowed parent) the child keeps its defaults, so a console
  // program still writes to the console it gets.
  if (!inherited.empty()) {
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = std_in;
    si.StartupInfo.hStdOutput = std_out;
    si.StartupInfo.hStdError = std_err;
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    attribute_storage.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attribute_storage.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return GetLastError();
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                   inherited.size() * sizeof(HANDLE), nullptr, nullptr)) {
      DWORD code = GetLastError();
      DeleteProcThreadAttributeList(list);
      return code;
    }
    si.lpAttributeList = list;
    si.StartupInfo.cb = sizeof si;
    flags |= EXTENDED_STARTUPINFO_PRESENT;
  }

  // Without an application name CreateProcessW runs its own program search on the first item
  // of the command line.
  BOOL ok = CreateProcessW(lookup == ProgramLookup::Exact ? program.c_str() : nullptr,
                           command_line.data(), nullptr, nullptr, inherited.empty() ? FALSE : TRUE,
                           flags, request.set_env ? environment.data() : nullptr,
                           folder.empty() ? nullptr : folder.c_str(), &si.StartupInfo, &pi);
  DWORD code = ok ? ERROR_SUCCESS : GetLastError();
  if (si.lpAttributeList) DeleteProcThreadAttributeList(si.lpAttributeList);
  return code;
}

HANDLE standard_handle(int index) {
  static constexpr DWORD which[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  return GetStdHandle(which[index]);
}

}  // namespace

Result<std::size_t> PipeEnd::read(char* data, std::size_t size) {
  DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  DWORD n = 0;
  if (ReadFile(handle_of(native_), data, chunk, &n, nullptr)) return static_cast<std::size_t>(n);
  DWORD code = GetLastError();
  // A pipe whose every writer has gone reports its end as a broken pipe.
  if (code == ERROR_BROKEN_PIPE) return std::size_t{0};
  return error_of(code);
}

Failure PipeEnd::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk = bytes.size() > 65536 ? 65536 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(handle_of(native_), bytes.data(), chunk, &written, nullptr)) {
      return error_of(GetLastError());
    }
    bytes.remove_prefix(written);
  }
  return std::nullopt;
}

void PipeEnd::close() {
  if (native_ != -1) CloseHandle(handle_of(native_));
  native_ = -1;
}

Result<Child> Child::start(const SpawnRequest& request, ChildStdio stdio, ProgramLookup lookup) {
  const std::array<Stdio, 3> kinds{stdio.in, stdio.out, stdio.err};
  // Per stream: the parent's end of a pipe, and the handle the child gets.
  std::array<HANDLE, 3> parent_end{nullptr, nullptr, nullptr};
  std::array<HANDLE, 3> child_handle{nullptr, nullptr, nullptr};
  std::array<bool, 3> owned{false, false, false};
  auto close_all = [&] {
    for (int i = 0; i < 3; ++i) {
      close_handle(parent_end[i]);
      if (owned[i]) close_handle(child_handle[i]);
    }
  };
  for (int i = 0; i < 3; ++i) {
    if (kinds[i] == Stdio::Inherit) {
      child_handle[i] = standard_handle(i);
      continue;
    }
    owned[i] = true;
    if (kinds[i] == Stdio::Null) {
      SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
      child_handle[i] =
          CreateFileW(L"NUL", i == 0 ? GENERIC_READ : GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
      if (child_handle[i] == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        child_handle[i] = nullptr;
        close_all();
        return error_of(code);
      }
      continue;
    }
    // Synchronous pipe ends: each is read (or written) on a thread of its own.
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, nullptr, 0)) {
      DWORD code = GetLastError();
      close_all();
      return error_of(code);
    }
    parent_end[i] = i == 0 ? write_end : read_end;
    child_handle[i] = i == 0 ? read_end : write_end;
  }

  PROCESS_INFORMATION pi{};
  DWORD code = create(request, lookup, child_handle[0], child_handle[1], child_handle[2], pi);
  for (int i = 0; i < 3; ++i) {
    if (owned[i]) close_handle(child_handle[i]);
  }
  if (code != ERROR_SUCCESS) {
    close_all();
    return error_of(code);
  }
  CloseHandle(pi.hThread);
  Child child;
  child.process_ = native_of(pi.hProcess);
  child.in_ = PipeEnd(native_of(parent_end[0]));
  child.out_ = PipeEnd(native_of(parent_end[1]));
  child.err_ = PipeEnd(native_of(parent_end[2]));
  return child;
}

// Windows keeps no zombies: closing the handle is all that letting go takes.
void Child::release() {
  if (process_ != -1) CloseHandle(handle_of(process_));
  process_ = -1;
}

Result<int> Child::wait() {
  if (process_ == -1) return error_of(ERROR_INVALID_HANDLE);
  HANDLE process = handle_of(process_);
  if (WaitForSingleObject(process, INFINITE) == WAIT_FAILED) return error_of(GetLastError());
  DWORD exit_code = 0;
  if (!GetExitCodeProcess(process, &exit_code)) return error_of(GetLastError());
  release();
  return static_cast<int>(exit_code);
}

Result<CapturedRun> run_captured(const SpawnRequest& request, std::string_view input,
                                 ProgramLookup lookup) {
  auto started = Child::start(request, {Stdio::Pipe, Stdio::Pipe, Stdio::Pipe}, lookup);
  if (!started) return started.error();
  Child& child = started.value();

  // Feeding stdin and draining stderr on their own threads keeps a full pipe from blocking
  // the child or us.
  CapturedRun run;
  auto read_all = [](PipeEnd& end, std::string& into) {
    char buffer[65536];
    for (;;) {
      auto n = end.read(buffer, sizeof buffer);
      if (!n || n.value() == 0) break;
      into.append(buffer, n.value());
    }
    end.close();
  };
  std::thread feeder([&] {
    (void)child.in().write_all(input);
    child.in().close();
  });
  std::thread err_reader([&] { read_all(child.err(), run.err); });
  read_all(child.out(), run.out);
  feeder.join();
  err_reader.join();

  auto exit_code = child.wait();
  if (!exit_code) return exit_code.error();
  run.exit_code = exit_code.value();
  return run;
}

}  // namespace platform
