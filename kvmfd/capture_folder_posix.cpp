#include "kvmfd/capture_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace kvmfd::link {

bool PrepareCaptureFolder(const std::string& folder, bool isDefault) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!isDefault) return std::filesystem::is_directory(folder, error);
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
  return (info.st_mode & 0077) == 0 || ::chmod(folder.c_str(), 0700) == 0;
}

}  // namespace kvmfd::link
