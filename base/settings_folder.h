#pragma once

#include <string>

namespace vizod {

// Where the window keeps its settings files ("RPS.INI", "gerador.ini"), with its trailing
// separator. Beside the program when the program may write there; in the user's settings folder
// (%APPDATA%\VIZOD-U, $XDG_CONFIG_HOME/VIZOD-U or ~/.config/VIZOD-U) when its folder is not
// writable, or when the program is installed: its folder holds "VIZOD-U.installed", or, on
// Linux, it lives under /usr/. An installed program never writes into its own folder. The user's
// folder is made when missing, and settings files found beside the program and not yet in it
// are copied there first, so that what an installation ships is read. Native 8-bit paths.
std::string SettingsFolderFor(const std::string& programFolder);

// The user's settings folder of the program, with its trailing separator; empty when the system
// names no home for it.
std::string UserSettingsFolder();

// Where a chooser opens when no folder was used yet: the user's own folder (%USERPROFILE%,
// $HOME) with its trailing separator, else the root of the system drive.
std::string HomeFolder();

// The file whose presence beside the program marks an installed program.
inline constexpr const char* kInstalledMarker = "VIZOD-U.installed";

}  // namespace vizod
