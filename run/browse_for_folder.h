#pragma once

// BrowseForFolderU: the folder chooser of the generation run.

#include <string>

namespace vizod {

// The request's flags, as the shell's browser takes them (BIF_...).
constexpr unsigned kBifReturnOnlyFsDirs = 0x1;
constexpr unsigned kBifNewDialogStyle = 0x40;
constexpr unsigned kBifNoNewFolderButton = 0x200;

// The browse request, filled afresh at each call.
struct BrowseRequest {
  std::string title;          // UTF-8
  unsigned flags = 0;         // 0x41, or 0x241 when new folders are not allowed
  bool hasCallback = false;   // the preselecting callback: only with an initial folder
  std::string initialFolder;  // the folder it preselects, UTF-8
};

// Shows a folder browser for a request and gives the chosen folder's path (UTF-8), or the empty
// text on cancel or when the choice has no file-system path. The browser preselects the
// request's initial folder when the request has its callback. The Qt window and the Win32
// window each bring theirs.
class FolderBrowser {
 public:
  virtual ~FolderBrowser() = default;
  virtual std::string Browse(const BrowseRequest& request) = 0;
};

// Builds the request without showing anything.
BrowseRequest BuildBrowseRequest(const std::string& title, const std::string& initialFolder,
                                 bool allowNewFolder);

// Builds the request and hands it to the browser.
std::string SelectFolder(const std::string& title, const std::string& initialFolder,
                         bool allowNewFolder, FolderBrowser& browser);

}  // namespace vizod
