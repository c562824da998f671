#pragma once

// Where the running code lies on disk. One implementation per platform: module_folder_posix.cpp,
// module_folder_win32.cpp.

#include <string>

namespace vizod {

// The folder that holds the running program, with a trailing separator; empty when unknown.
std::string ProgramFolder();

// The folder of the module (program or shared library) whose code or data holds `address`, with
// a trailing separator; empty when unknown.
std::string ModuleFolder(const void* address);

}  // namespace vizod
