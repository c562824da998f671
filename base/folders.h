#pragma once

#include <string>

namespace vizod {

#if defined(_WIN32)
// The root of the system drive: where a chooser starts when nothing else is known.
inline constexpr const char* kRootFolder = "C:\\";
// What a path is built with.
inline constexpr const char* kPathSeparator = "\\";
#else
inline constexpr const char* kRootFolder = "/";
inline constexpr const char* kPathSeparator = "/";
#endif

// Everything up to and including a path's last separator (either slash, or a drive's colon, on
// Windows); empty when it has none.
std::string FolderPart(const std::string& path);

// The folder that holds the running program's file, with its trailing separator, whatever the
// working folder; empty when the system does not tell.
std::string ProgramFolder();

// The folder of the module that holds this code, with its trailing separator: the shared device
// library when it is linked into one, else the program. Empty when the system does not tell.
std::string ThisModuleFolder();

}  // namespace vizod
