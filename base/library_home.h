#pragma once

#include <string>

namespace vizod {

// An installed program's device library lies in a folder that its package owns, and each
// upgrade writes ours there again. The printer maker's library, and the settings file that goes
// with it, live in a folder of their own that no package owns and no upgrade touches, tried
// before the installed one:
//   Windows  the user's settings folder, %APPDATA%\VIZOD-U\ (the program keeps its own settings
//            there too when installed);
//   Linux    /etc/vizod-u/, the prefix's etc/ seen from lib/vizod-u/, so that a package unpacked
//            into another root finds its own.

// The file whose presence in our library's folder marks an installation: the MSI puts it
// beside the programs, the Debian package into /usr/lib/vizod-u/.
inline constexpr const char* kInstallationMarker = "VIZOD-U.installed";

// The maker's library's folder, with its trailing separator, for our library lying in
// `ourLibraryFolder` (with its trailing separator); empty when that folder is not an installed
// one, or when the system names no folder for the user.
std::string MakerLibraryHome(const std::string& ourLibraryFolder);

// The folder of the device library's settings file, "KVMFD.INI", for a library lying in
// `libraryFolder`: the folder named by the environment variable KVMFD_INI_FOLDER when it is set
// (a run that wants settings of its own, such as the sample printer's), else the home of an
// installation when it holds the file, else the library's own folder (where an installation
// ships its default one). With its trailing separator.
std::string DeviceSettingsFolder(const std::string& libraryFolder);

inline constexpr const char* kSettingsFolderVariable = "KVMFD_INI_FOLDER";

}  // namespace vizod
