#include "base/library_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/folders.h"
#include "tests/support/files.h"

namespace vizod {
namespace {

void SetVariable(const char* name, const std::string& value) {
#if defined(_WIN32)
  _putenv_s(name, value.c_str());
#else
  if (value.empty())
    unsetenv(name);
  else
    setenv(name, value.c_str(), 1);
#endif
}

std::string Folder(const std::filesystem::path& path) {
  std::filesystem::create_directories(path);
  return Utf8FromPath(path) + kPathSeparator;
}

// Our library in an installation (lib/vizod-u/ of a root on Linux, the program's folder on
// Windows), the home the maker's library and the settings get there, and a folder of its own.
TEST(LibraryHome, MakersLibraryAndSettingsLiveWhereNoPackageWrites) {
  const test::TempFolder root;
  const std::string portable = Folder(root.path() / "portable");
#if defined(_WIN32)
  const std::string installed = Folder(root.path() / "Program Files" / "VIZOD-U");
  const char* appData = std::getenv("APPDATA");
  const std::string previous = appData ? appData : "";
  SetVariable("APPDATA", Folder(root.path() / "AppData"));
  const std::string home = Folder(root.path() / "AppData" / "VIZOD-U");
#else
  const std::string installed = Folder(root.path() / "usr" / "lib" / "vizod-u");
  const std::string home = Folder(root.path() / "etc" / "vizod-u");
#endif
  test::WriteFile(installed + kInstallationMarker, "");

  EXPECT_EQ(MakerLibraryHome(portable), "");
  EXPECT_EQ(MakerLibraryHome(installed), home);
  // The settings shipped beside an installed library stand until the home holds its own.
  EXPECT_EQ(DeviceSettingsFolder(portable), portable);
  EXPECT_EQ(DeviceSettingsFolder(installed), installed);
  test::WriteFile(home + "KVMFD.INI", "[Serial]\r\n");
  EXPECT_EQ(DeviceSettingsFolder(installed), home);

  const std::string chosen = Folder(root.path() / "sample");
  SetVariable(kSettingsFolderVariable, chosen);
  EXPECT_EQ(DeviceSettingsFolder(installed), chosen);
  EXPECT_EQ(DeviceSettingsFolder(portable), chosen);
  SetVariable(kSettingsFolderVariable, "");
#if defined(_WIN32)
  SetVariable("APPDATA", previous);
#endif
}

}  // namespace
}  // namespace vizod
