/*
 * Builds a browse request from a title, an initial folder and the new-folder choice, and hands it
 * to the FolderBrowser the caller supplies.
 */
#include "run/browse_for_folder.h"

namespace vizod {

BrowseRequest BuildBrowseRequest(const std::string& title, const std::string& initialFolder,
                                 bool allowNewFolder) {
  BrowseRequest request;
  request.title = title;
  request.flags = kBifReturnOnlyFsDirs | kBifNewDialogStyle;
  if (!allowNewFolder) request.flags |= kBifNoNewFolderButton;
  // An empty initial folder sets no callback, so nothing is preselected.
  request.hasCallback = !initialFolder.empty();
  request.initialFolder = initialFolder;
  return request;
}

std::string SelectFolder(const std::string& title, const std::string& initialFolder,
                         bool allowNewFolder, FolderBrowser& browser) {
  return browser.Browse(BuildBrowseRequest(title, initialFolder, allowNewFolder));
}

}  // namespace vizod
