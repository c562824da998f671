#pragma once

// The folder captured dumps are written to. One implementation per platform:
// capture_folder_posix.cpp, capture_folder_win32.cpp.

#include <string>

namespace kvmfd::link {

// Makes the folder when missing. The default folder lies in the system's temporary folder; where
// that is shared with other users, it must be ours alone, so that nobody else may place a link or
// a file where a dump goes. False when the folder cannot be used.
bool PrepareCaptureFolder(const std::string& folder, bool isDefault);

}  // namespace kvmfd::link
