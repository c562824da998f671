#include "run/browse_for_folder.h"

#if defined(_WIN32)
#include <windows.h>
// windows.h first: the shell header relies on its types.
#include <shlobj.h>

#include <cstring>
#endif

namespace vizod {

namespace {

// The shell hands the callback no data of ours, so the folder to preselect lives here.
std::string& InitialFolderStore() {
  static std::string folder;
  return folder;
}

}  // namespace

const std::string& InitialFolder() {
  return InitialFolderStore();
}

BrowseRequest BuildBrowseRequest(const std::string& title, const std::string& initialFolder,
                                 bool allowNewFolder) {
  InitialFolderStore() = initialFolder;
  BrowseRequest request;
  request.title = title;
  request.flags = kBifReturnOnlyFsDirs | kBifNewDialogStyle;
  if (!allowNewFolder) request.flags |= kBifNoNewFolderButton;
  request.hasCallback = !initialFolder.empty();
  return request;
}

std::string SelectFolder(const std::string& title, const std::string& initialFolder,
                         bool allowNewFolder, FolderBrowser& browser) {
  return browser.Browse(BuildBrowseRequest(title, initialFolder, allowNewFolder));
}

#if defined(_WIN32)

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

    LPITEMIDLIST items = SHBrowseForFolderA(&info);
    if (items == nullptr) return {};
    std::string result;
    if (SHGetPathFromIDListA(items, path)) result.assign(path, strnlen(path, sizeof path));
    CoTaskMemFree(items);
    return result;
  }
};

}  // namespace

FolderBrowser* PlatformFolderBrowser() {
  static ShellFolderBrowser browser;
  return &browser;
}

#else

FolderBrowser* PlatformFolderBrowser() {
  return nullptr;
}

#endif

}  // namespace vizod
