#pragma once

#include "run/browse_for_folder.h"

namespace vizod::win32 {

// The shell's folder browser (SHBrowseForFolderW) answering the run's requests: the title and
// the folders are UTF-8 on our side and wide at the shell's calls.
FolderBrowser& ShellFolderBrowser();

}  // namespace vizod::win32
