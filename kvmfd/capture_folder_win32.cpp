#include <windows.h>

#include <filesystem>

#include "base/folders.h"
#include "kvmfd/capture_folder.h"
#include "kvmfd/device_failure.h"

namespace kvmfd::link {

// The temporary folder lies in the user's own profile: only a link planted in its place needs
// refusing.
std::string PrepareCaptureFolder(const std::string& folder, bool) {
  const std::filesystem::path path = vizod::PathFromUtf8(folder);
  std::error_code error;
  std::filesystem::create_directories(path, error);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    return folder;
  const auto absolute = std::filesystem::absolute(path, error);
  throw DeviceFailure(vizod::DeviceResult::kWriteFailed, "no capture folder",
                      "a pasta de captura " + (error ? folder : vizod::Utf8FromPath(absolute)) +
                          " não pode ser usada");
}

}  // namespace kvmfd::link
