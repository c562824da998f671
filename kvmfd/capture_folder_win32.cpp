#include "kvmfd/capture_folder.h"

#include <windows.h>

#include <filesystem>

namespace kvmfd::link {

// The temporary folder lies in the user's own profile: only a link planted in its place needs
// refusing.
bool PrepareCaptureFolder(const std::string& folder, bool) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const DWORD attributes = GetFileAttributesA(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

}  // namespace kvmfd::link
