#pragma once

// BrowseForFolderU: the folder chooser of the generation run.

#include <string>

namespace vizod {

constexpr unsigned kBifReturnOnlyFsDirs = 0x1;
constexpr unsigned kBifNewDialogStyle = 0x40;
constexpr unsigned kBifNoNewFolderButton = 0x200;
constexpr unsigned kBffmInitialized = 1;
constexpr unsigned kBffmSetSelectionA = 0x466;
constexpr int kBrowseDisplayNameSize = 261;

// Told when the shell's browser hands back a choice that has no path on disk.
inline constexpr const char* kFolderNotOnDisk =
    "A pasta escolhida não fica no disco. Escolha outra pasta.";

// The browse request, filled afresh at each call.
struct BrowseRequest {
  std::string title;
  unsigned flags = 0;        // 0x41, or 0x241 when new folders are not allowed
  bool hasCallback = false;  // the preselecting callback: only with an initial folder
};

// The initial folder of the last call, read by the callback (the request carries no data).
const std::string& InitialFolder();

// Shows the platform's folder browser for a request and gives the chosen folder's path, or the
// empty text on cancel or when the choice has no file-system path. The browser preselects
// InitialFolder() when the request has its callback.
class FolderBrowser {
 public:
  virtual ~FolderBrowser() = default;
  virtual std::string Browse(const BrowseRequest& request) = 0;
};

// Builds the request (storing initialFolder in InitialFolder()) without showing anything.
BrowseRequest BuildBrowseRequest(const std::string& title, const std::string& initialFolder,
                                 bool allowNewFolder);

// Builds the request and hands it to the browser.
std::string SelectFolder(const std::string& title, const std::string& initialFolder,
                         bool allowNewFolder, FolderBrowser& browser);

// The shell's browser on Windows; nullptr elsewhere, where the window supplies a Qt browser.
FolderBrowser* PlatformFolderBrowser();

}  // namespace vizod
