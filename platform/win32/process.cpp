// Starting child processes on Windows with CreateProcessW: a quoted command line, no shell.
#include "platform/process.h"

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "utf16.h"

namespace platform {
namespace {

using win32::to_utf16;

Error error_of(DWORD code) { return Error{system_error_text(static_cast<int>(code))}; }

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
DWORD create(const SpawnRequest& request, HANDLE std_in, HANDLE std_out, HANDLE std_err,
             PROCESS_INFORMATION& pi) {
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

  BOOL ok = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr,
                           inherited.empty() ? FALSE : TRUE, flags,
                           request.set_env ? environment.data() : nullptr,
                           folder.empty() ? nullptr : folder.c_str(), &si.StartupInfo, &pi);
  DWORD code = ok ? ERROR_SUCCESS : GetLastError();
  if (si.lpAttributeList) DeleteProcThreadAttributeList(si.lpAttributeList);
  return code;
}

// A pipe whose one end (the child's) is inheritable; the parent's end stays private.
bool make_pipe(HANDLE& read_end, HANDLE& write_end, bool child_reads) {
  if (!CreatePipe(&read_end, &write_end, nullptr, 0)) return false;
  return SetHandleInformation(child_reads ? read_end : write_end, HANDLE_FLAG_INHERIT,
                              HANDLE_FLAG_INHERIT);
}

void read_all(HANDLE h, std::string& into) {
  char buffer[65536];
  DWORD n = 0;
  while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) into.append(buffer, n);
}

}  // namespace

Status spawn_detached(const SpawnRequest& request) {
  PROCESS_INFORMATION pi{};
  DWORD code = create(request, GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                      GetStdHandle(STD_ERROR_HANDLE), pi);
  if (code != ERROR_SUCCESS) return error_of(code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return std::nullopt;
}

Result<CapturedRun> run_captured(const SpawnRequest& request, std::string_view input) {
  HANDLE in_read = nullptr, in_write = nullptr, out_read = nullptr, out_write = nullptr,
         err_read = nullptr, err_write = nullptr;
  auto close_all = [&] {
    for (HANDLE* h : {&in_read, &in_write, &out_read, &out_write, &err_read, &err_write}) {
      close_handle(*h);
    }
  };
  if (!make_pipe(in_read, in_write, true) || !make_pipe(out_read, out_write, false) ||
      !make_pipe(err_read, err_write, false)) {
    DWORD code = GetLastError();
    close_all();
    return error_of(code);
  }
  PROCESS_INFORMATION pi{};
  DWORD code = create(request, in_read, out_write, err_write, pi);
  close_handle(in_read);
  close_handle(out_write);
  close_handle(err_write);
  if (code != ERROR_SUCCESS) {
    close_all();
    return error_of(code);
  }
  CloseHandle(pi.hThread);

  // Feeding stdin and draining stderr on their own threads keeps a full pipe from blocking
  // the child or us.
  CapturedRun run;
  std::thread feeder([&] {
    std::string_view rest = input;
    while (!rest.empty()) {
      DWORD size = rest.size() > 65536 ? 65536 : static_cast<DWORD>(rest.size());
      DWORD written = 0;
      if (!WriteFile(in_write, rest.data(), size, &written, nullptr)) break;
      rest.remove_prefix(written);
    }
    close_handle(in_write);
  });
  std::thread err_reader([&] { read_all(err_read, run.err); });
  read_all(out_read, run.out);
  feeder.join();
  err_reader.join();
  close_all();

  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD exit_code = 0;
  if (GetExitCodeProcess(pi.hProcess, &exit_code)) run.exit_code = static_cast<int>(exit_code);
  CloseHandle(pi.hProcess);
  return run;
}

}  // namespace platform
