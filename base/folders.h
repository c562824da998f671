#pragma once

#include <string>

namespace vizod {

// The folder that holds the running program's file, with its trailing separator, whatever the
// working folder; empty when the system does not tell.
std::string ProgramFolder();

// The folder of the module that holds this code, with its trailing separator: the shared device
// library when it is linked into one, else the program. Empty when the system does not tell.
std::string ThisModuleFolder();

}  // namespace vizod
