// The application manifest of every program built beside the tests, as Windows reads it.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* SETTINGS_2005 = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
constexpr const wchar_t* SETTINGS_2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";
// Windows 11 shares the entry of Windows 10.
constexpr std::string_view WINDOWS_10_AND_11 =
    R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)";

// Programs that draw their own window declare per-monitor DPI awareness; console programs
// leave the scaling to the console.
bool draws_its_window(const std::string& file_name) { return file_name == "KZM4Launcher.exe"; }

// The manifest resource (1 of RT_MANIFEST) that the loader reads when it starts the program.
std::optional<std::string> manifest_text(const fs::path& exe) {
  HMODULE module = LoadLibraryExW(exe.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return std::nullopt;
  std::optional<std::string> text;
  if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST)) {
    if (HGLOBAL loaded = LoadResource(module, found)) {
      if (const void* bytes = LockResource(loaded)) {
        text.emplace(static_cast<const char*>(bytes), SizeofResource(module, found));
      }
    }
  }
  FreeLibrary(module);
  return text;
}

// The activation context that Windows makes from a program's manifest: it exists only when
// the manifest is one that Windows accepts.
class ActivationContext {
 public:
  explicit ActivationContext(const fs::path& exe) {
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = exe.c_str();
    request.lpResourceName = MAKEINTRESOURCEW(1);
    handle_ = CreateActCtxW(&request);
    if (handle_ == INVALID_HANDLE_VALUE) error_ = GetLastError();
  }
  ~ActivationContext() {
    if (ok()) ReleaseActCtx(handle_);
  }
  ActivationContext(const ActivationContext&) = delete;
  ActivationContext& operator=(const ActivationContext&) = delete;

  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  DWORD error() const { return error_; }

  // A value of the manifest's windowsSettings, or none when it declares none.
  std::optional<std::wstring> setting(const wchar_t* name_space, const wchar_t* name) const {
    wchar_t value[256] = {};
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, handle_, name_space, name, value, std::size(value), &written)) {
      return std::nullopt;
    }
    return std::wstring(value);
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  DWORD error_ = 0;
};

// Every .exe of the build folder, so that a program added later is checked too.
TEST(Manifest, EveryProgramDeclaresLongPathsAndItsSystems) {
  std::vector<fs::path> programs;
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(kzm4::test::fs_path(kzm4::test::bin_folder()))) {
    if (entry.path().extension() != ".exe") continue;
    programs.push_back(entry.path());
    names.insert(kzm4::test::utf8_of(entry.path().filename()));
  }
  for (const char* expected : {"KZM4Launcher-tui.exe", "fake_game.exe", "echo_child.exe"}) {
    EXPECT_EQ(names.count(expected), 1u) << expected << " is not in " << kzm4::test::bin_folder();
  }

  for (const fs::path& exe : programs) {
    std::string name = kzm4::test::utf8_of(exe.filename());
    SCOPED_TRACE(name);
    auto text = manifest_text(exe);
    if (!text) {
      ADD_FAILURE() << "no manifest resource";
      continue;
    }
    EXPECT_NE(text->find(WINDOWS_10_AND_11), std::string::npos) << *text;

    ActivationContext context(exe);
    if (!context.ok()) {
      ADD_FAILURE() << "Windows refuses the manifest (error " << context.error() << "):\n" << *text;
      continue;
    }
    EXPECT_EQ(context.setting(SETTINGS_2016, L"longPathAware"), std::wstring(L"true"));
    if (draws_its_window(name)) {
      EXPECT_EQ(context.setting(SETTINGS_2016, L"dpiAwareness"),
                std::wstring(L"PerMonitorV2, PerMonitor"));
      EXPECT_EQ(context.setting(SETTINGS_2005, L"dpiAware"), std::wstring(L"true/pm"));
    } else {
      EXPECT_EQ(context.setting(SETTINGS_2016, L"dpiAwareness"), std::nullopt);
    }
  }
}

}  // namespace
