#pragma once

#include <string>
#include <string_view>

namespace vizod {

// Why a device library file that is there could not be loaded, in words a shop owner can act on,
// from its first bytes: a library of the other width ("é de 32 bits e este programa é de 64
// bits", with the package to take instead), a library for another processor or system, a file
// that is no library at all; else the system's own reason. Each names the package to install.
std::string LibraryLoadFault(const std::string& path, std::string_view firstBytes,
                             const std::string& systemReason);

// The message for a library that lacks operation `operation`; `hasNone` when it has none of the
// five, and so is not a device library at all.
std::string MissingOperationFault(const std::string& path, const std::string& operation,
                                  bool hasNone);

// The package of the program that is running, as the downloads name it.
std::string ThisProgramsPackage();

}  // namespace vizod
