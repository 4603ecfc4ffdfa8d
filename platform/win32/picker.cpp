// The native picker on Windows: the shell's IFileOpenDialog, without an owner window.
#include "platform/picker.h"

#include <shobjidl.h>
#include <windows.h>

#include "utf16.h"

namespace platform {

namespace {

// Holds one interface reference and releases it when the scope ends.
template <class T>
struct Com {
  T* p = nullptr;
  ~Com() {
    if (p) p->Release();
  }
};

}  // namespace

std::optional<std::string> pick_path(const PickRequest& request) {
  // Only a successful initialization, already-initialized included, is balanced by CoUninitialize;
  // a failed one is not.
  HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  std::optional<std::string> chosen;
  {
    Com<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog.p))) ||
        dialog.p == nullptr) {
      if (SUCCEEDED(init)) CoUninitialize();
      return std::nullopt;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    // Existing options are kept; the added ones demand existing file-system paths and leave the
    // current folder unchanged.
    dialog.p->GetOptions(&options);
    options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST | FOS_NOCHANGEDIR;
    if (request.folder) options |= FOS_PICKFOLDERS;
    dialog.p->SetOptions(options);
    std::wstring name = win32::to_utf16(request.filter_name);
    std::wstring pattern;
    for (const std::string& ext : request.extensions) {
      if (!pattern.empty()) pattern += L';';
      // Extensions "png" and "jpg" give the pattern "*.png;*.jpg".
      pattern += L"*." + win32::to_utf16(ext);
    }
    // The spec points into `name` and `pattern`, which outlive the SetFileTypes call.
    COMDLG_FILTERSPEC spec{name.c_str(), pattern.c_str()};
    if (!request.folder) dialog.p->SetFileTypes(1, &spec);
    if (!request.start_folder.empty()) {
      Com<IShellItem> folder;
      // A start folder that cannot be parsed is ignored, and the dialog opens where it would by
      // default.
      if (SUCCEEDED(SHCreateItemFromParsingName(win32::to_utf16(request.start_folder).c_str(),
                                                nullptr, IID_IShellItem,
                                                reinterpret_cast<void**>(&folder.p)))) {
        dialog.p->SetFolder(folder.p);
      }
    }
    Com<IShellItem> item;
    PWSTR path = nullptr;
    // A cancelled dialog fails Show and leaves `chosen` empty. The path the shell allocates is
    // freed after conversion.
    if (SUCCEEDED(dialog.p->Show(nullptr)) && SUCCEEDED(dialog.p->GetResult(&item.p)) &&
        SUCCEEDED(item.p->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
      chosen = win32::to_utf8(path);
      CoTaskMemFree(path);
    }
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return chosen;
}

}  // namespace platform
