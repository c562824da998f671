#include "run/browse_for_folder.h"

namespace vizod {
namespace {
std::string& StoredInitialFolder() {
  static std::string folder;
  return folder;
}
}  // namespace

const std::string& InitialFolder() {
  return StoredInitialFolder();
}

BrowseRequest BuildBrowseRequest(const std::string& title, const std::string& initialFolder,
                                 bool allowNewFolder) {
  StoredInitialFolder() = initialFolder;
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

FolderBrowser* PlatformFolderBrowser() {
  return nullptr;
}

}  // namespace vizod
