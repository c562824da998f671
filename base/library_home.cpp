#include "base/library_home.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "base/folders.h"

namespace vizod {

namespace {

// Either slash counts as an ending on any system, and an empty folder stays empty instead of
// becoming a root.
std::string WithSeparator(std::string folder) {
  if (!folder.empty() && std::string_view("/\\").find(folder.back()) == std::string_view::npos)
    folder += kPathSeparator;
  return folder;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

constexpr const char* kDeviceSettingsFile = "KVMFD.INI";

// The error_code form makes a path that cannot be checked count as not installed, instead of
// throwing.
bool IsInstalled(const std::string& libraryFolder) {
  std::error_code error;
  return !libraryFolder.empty() &&
         std::filesystem::is_regular_file(PathFromUtf8(libraryFolder + kInstallationMarker), error);
}

}  // namespace

std::string MakerLibraryHome(const std::string& ourLibraryFolder) {
  if (!IsInstalled(ourLibraryFolder)) return {};
#if defined(_WIN32)
  const std::string appData = Environment("APPDATA");
  if (appData.empty()) return {};
  return WithSeparator(appData) + "VIZOD-U\\";
#else
  // lib/vizod-u/ -> the prefix's parent's etc/: /usr/lib/vizod-u/ gives /etc/vizod-u/.
  const std::filesystem::path home =
      (PathFromUtf8(ourLibraryFolder) / "../../../etc/vizod-u").lexically_normal();
  // lexically_normal folds the ".." steps as text, without touching the disk, and its result has
  // no trailing separator, so one is added.
  return WithSeparator(Utf8FromPath(home));
#endif
}

std::string DeviceSettingsFolder(const std::string& libraryFolder) {
  const std::string chosen = Environment(kSettingsFolderVariable);
  // A set variable wins even when the folder it names lacks the settings file.
  if (!chosen.empty()) return WithSeparator(chosen);
  const std::string home = MakerLibraryHome(libraryFolder);
  std::error_code error;
  // The home is used only when it already holds the settings file; an empty home or an unchecked
  // path falls back to the library folder.
  if (!home.empty() && std::filesystem::exists(PathFromUtf8(home + kDeviceSettingsFile), error))
    return home;
  return libraryFolder;
}

}  // namespace vizod
