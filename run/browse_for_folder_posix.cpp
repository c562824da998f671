#include "run/browse_for_folder.h"

namespace vizod {

// Elsewhere the window supplies its own browser.
FolderBrowser* PlatformFolderBrowser() {
  return nullptr;
}

}  // namespace vizod
