#pragma once

#include <filesystem>
#include <string>
#include <string_view>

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

// Paths are UTF-8 inside the program on every system; std::filesystem takes a narrow string in
// the system's 8-bit code page on Windows, so a path crosses to it and back only through these.
inline std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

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
