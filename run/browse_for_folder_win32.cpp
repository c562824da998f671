#include <windows.h>
// windows.h first: the shell header relies on its types.
#include <shlobj.h>

#include <cstring>
#include <string>

#include "base/system_text.h"
#include "run/browse_for_folder.h"

namespace vizod {

namespace {

int CALLBACK SelectFolderCallback(HWND window, UINT message, LPARAM, LPARAM) {
  if (message == kBffmInitialized) {
    // Parameter TRUE: the selection is given as a path, not as an item list.
    const std::wstring folder = WideFromUtf8(InitialFolder());
    SendMessageW(window, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(folder.c_str()));
  }
  return 0;
}

std::wstring Wide(const std::string& utf8) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  if (size <= 0) return L"";
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), size);
  wide.resize(static_cast<std::size_t>(size - 1));
  return wide;
}

void ShowNotOnDisk(HWND owner, const std::string& title) {
  MessageBoxW(owner, Wide(kFolderNotOnDisk).c_str(), Wide(title).c_str(), MB_OK | MB_ICONWARNING);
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
    std::string result;
    // A choice without a path on disk (a virtual folder) is no answer: the user is told and
    // chooses again, rather than the run writing somewhere else.
    while (LPITEMIDLIST items = SHBrowseForFolderA(&info)) {
      // The path in full, whatever the code page can say.
      wchar_t widePath[MAX_PATH + 1] = {};
      const bool onDisk = SHGetPathFromIDListW(items, widePath) && widePath[0] != L'\0';
      CoTaskMemFree(items);
      if (onDisk) {
        result = Utf8FromWide(widePath);
        break;
      }
      ShowNotOnDisk(info.hwndOwner, request.title);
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
