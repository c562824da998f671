#include <windows.h>
// windows.h first: the shell header relies on its types.
#include <shlobj.h>

#include <cstring>

#include "run/browse_for_folder.h"

namespace vizod {

namespace {

int CALLBACK SelectFolderCallback(HWND window, UINT message, LPARAM, LPARAM) {
  if (message == kBffmInitialized) {
    // Parameter TRUE: the selection is given as a path, not as an item list.
    SendMessageA(window, kBffmSetSelectionA, TRUE,
                 reinterpret_cast<LPARAM>(InitialFolder().c_str()));
  }
  return 0;
}

class ShellFolderBrowser : public FolderBrowser {
 public:
  std::string Browse(const BrowseRequest& request) override {
    // Receives the display name first, then the full path; one more than the path limit.
    char path[kBrowseDisplayNameSize] = {};
    BROWSEINFOA info;
    std::memset(&info, 0, sizeof info);
    info.hwndOwner = GetActiveWindow();
    info.pidlRoot = nullptr;
    info.pszDisplayName = path;
    info.lpszTitle = request.title.c_str();
    info.ulFlags = request.flags;
    info.lpfn = request.hasCallback ? SelectFolderCallback : nullptr;
    info.lParam = 0;
    info.iImage = 0;

    // The new dialog style needs COM on this thread, in a single-threaded apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    LPITEMIDLIST items = SHBrowseForFolderA(&info);
    std::string result;
    if (items != nullptr) {
      if (SHGetPathFromIDListA(items, path)) result.assign(path, strnlen(path, sizeof path));
      CoTaskMemFree(items);
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return result;
  }
};

}  // namespace

FolderBrowser* PlatformFolderBrowser() {
  static ShellFolderBrowser browser;
  return &browser;
}

}  // namespace vizod
