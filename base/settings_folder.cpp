#include "base/settings_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "base/folders.h"

namespace vizod {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSettingsFiles[] = {"RPS.INI", "gerador.ini"};

bool Exists(const std::string& path) {
  std::error_code error;
  return fs::exists(fs::path(path), error);
}

bool Installed(const std::string& programFolder) {
#if !defined(_WIN32)
  if (programFolder.starts_with("/usr/")) return true;
  // A package marks its library's folder, <prefix>/lib/vizod-u beside <prefix>/bin: so is a
  // package unpacked into another root.
  if (Exists(programFolder + "../lib/vizod-u/" + kInstalledMarker)) return true;
#endif
  return Exists(programFolder + kInstalledMarker);
}

// Whether a new file can be made in the folder: the only sure test, as read-only attributes,
// access lists and read-only mounts all say no in their own way.
bool Writable(const std::string& folder) {
  const std::string probe = folder + "VIZOD-U.write-test";
  {
    std::ofstream file(fs::path(probe), std::ios::binary | std::ios::app);
    if (!file) return false;
  }
  std::error_code error;
  fs::remove(fs::path(probe), error);
  return true;
}

std::string EnvironmentFolder(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : std::string();
}

}  // namespace

std::string UserSettingsFolder() {
#if defined(_WIN32)
  std::string base = EnvironmentFolder("APPDATA");
#else
  std::string base = EnvironmentFolder("XDG_CONFIG_HOME");
  if (base.empty()) {
    const std::string home = EnvironmentFolder("HOME");
    if (!home.empty()) base = home + "/.config";
  }
#endif
  if (base.empty()) return {};
  if (std::string_view("/\\").find(base.back()) == std::string_view::npos) base += kPathSeparator;
  return base + "VIZOD-U" + kPathSeparator;
}

std::string HomeFolder() {
#if defined(_WIN32)
  std::string home = EnvironmentFolder("USERPROFILE");
#else
  std::string home = EnvironmentFolder("HOME");
#endif
  if (home.empty()) return kRootFolder;
  if (std::string_view("/\\").find(home.back()) == std::string_view::npos) home += kPathSeparator;
  return home;
}

std::string SettingsFolderFor(const std::string& programFolder) {
  if (!Installed(programFolder) && Writable(programFolder)) return programFolder;
  const std::string user = UserSettingsFolder();
  if (user.empty()) return programFolder;
  std::error_code error;
  fs::create_directories(fs::path(user), error);
  if (error) return programFolder;
  for (const char* name : kSettingsFiles) {
    if (Exists(user + name) || !Exists(programFolder + name)) continue;
    // A copy that fails leaves the user's folder without the file: the defaults stand in.
    fs::copy_file(fs::path(programFolder + name), fs::path(user + name), error);
  }
  return user;
}

}  // namespace vizod
