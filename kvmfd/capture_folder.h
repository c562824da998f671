#pragma once

// The folder captured dumps are written to. One implementation per platform:
// capture_folder_posix.cpp, capture_folder_win32.cpp.

#include <string>

namespace kvmfd::link {

// Makes the folder when missing and gives the folder to write to. The default folder lies in
// the system's temporary folder; where that is shared with other users, it must be ours alone,
// so that nobody else may place a link or a file where a dump goes, nor read a dump: it is made
// for the user alone, and when another user holds its name, a folder of the user's own beside it
// is used. Throws DeviceFailure kWriteFailed, with a reason that names the folder, when no folder
// can be used.
std::string PrepareCaptureFolder(const std::string& folder, bool isDefault);

}  // namespace kvmfd::link
