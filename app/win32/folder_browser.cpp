#include "app/win32/folder_browser.h"

#include <windows.h>
// windows.h first: the shell header relies on its types.
#include <shlobj.h>

#include <string>

#include "base/system_text.h"
#include "ui/window_texts.h"

namespace vizod::win32 {

namespace {

// BFFM_INITIALIZED: the browser has opened and can be told which folder to select.
constexpr UINT kBrowserInitialized = 1;

// `data` is the request's initial folder, as wide text.
int CALLBACK SelectInitialFolder(HWND window, UINT message, LPARAM, LPARAM data) {
  if (message == kBrowserInitialized) {
    // Parameter TRUE: the selection is given as a path, not as an item list.
    SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
  }
  return 0;
}

void ShowNotOnDisk(HWND owner, const std::wstring& title) {
  MessageBoxW(owner, WideFromUtf8(kFolderNotOnDisk).c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
}

class ShellBrowser : public FolderBrowser {
 public:
  std::string Browse(const BrowseRequest& request) override {
    const std::wstring title = WideFromUtf8(request.title);
    const std::wstring initialFolder = WideFromUtf8(request.initialFolder);
    // Receives the chosen item's display name, which the path is not taken from.
    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = GetActiveWindow();
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = request.flags;
    if (request.hasCallback) {
      info.lpfn = SelectInitialFolder;
      info.lParam = reinterpret_cast<LPARAM>(initialFolder.c_str());
    }

    // The new dialog style needs COM on this thread, in a single-threaded apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    std::string result;
    // A choice without a path on disk (a virtual folder) is no answer: the user is told and
    // chooses again, rather than the run writing somewhere else.
    while (LPITEMIDLIST items = SHBrowseForFolderW(&info)) {
      wchar_t path[MAX_PATH + 1] = {};
      const bool onDisk = SHGetPathFromIDListW(items, path) && path[0] != L'\0';
      CoTaskMemFree(items);
      if (onDisk) {
        result = Utf8FromWide(path);
        break;
      }
      ShowNotOnDisk(info.hwndOwner, title);
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return result;
  }
};

}  // namespace

FolderBrowser& ShellFolderBrowser() {
  static ShellBrowser browser;
  return browser;
}

}  // namespace vizod::win32
