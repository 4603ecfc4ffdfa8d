// The system's font files on Windows: the Fonts folder of the Windows folder, CJK faces first.
#include "platform/fonts.h"

#include <windows.h>

#include <array>
#include <string_view>

#include "utf16.h"

namespace platform {

namespace {

// Faces that cover the CJK scripts, by their usual file names; other files follow.
constexpr std::array<std::wstring_view, 11> PREFERRED = {
    L"msyh.ttc",     L"msjh.ttc",     L"YuGothM.ttc", L"meiryo.ttc",
    L"msgothic.ttc", L"malgun.ttf",   L"simsun.ttc",  L"mingliub.ttc",
    L"seguisym.ttf", L"seguiemj.ttf", L"arialuni.ttf"};

bool is_font_file(std::wstring_view name) {
  auto dot = name.rfind(L'.');
  if (dot == std::wstring_view::npos) return false;
  std::wstring ext(name.substr(dot + 1));
  for (wchar_t& c : ext) c = static_cast<wchar_t>(c | 0x20);
  return ext == L"ttf" || ext == L"ttc" || ext == L"otf";
}

}  // namespace

std::vector<FontFile> system_fonts_for(const std::vector<char32_t>& code_points) {
  std::vector<FontFile> files;
  if (code_points.empty()) return files;
  // KERNEL32 alone: the folder comes from the Windows folder, not from the shell.
  wchar_t windows[MAX_PATH];
  UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return files;
  std::wstring folder(windows, n);
  if (folder.back() != L'\\') folder += L'\\';
  folder += L"Fonts\\";

  auto is_preferred = [](std::wstring_view name) {
    for (std::wstring_view p : PREFERRED) {
      if (CompareStringOrdinal(name.data(), static_cast<int>(name.size()), p.data(),
                               static_cast<int>(p.size()), TRUE) == CSTR_EQUAL) {
        return true;
      }
    }
    return false;
  };
  for (std::wstring_view p : PREFERRED) {
    std::wstring path = folder + std::wstring(p);
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
      files.push_back({win32::to_utf8(path), 0});
    }
  }
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return files;
  do {
    std::wstring_view name(found.cFileName);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !is_font_file(name) ||
        is_preferred(name)) {
      continue;
    }
    files.push_back({win32::to_utf8(folder + std::wstring(name)), 0});
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return files;
}

}  // namespace platform
