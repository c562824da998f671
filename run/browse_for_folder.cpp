#include "run/browse_for_folder.h"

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

}  // namespace vizod
