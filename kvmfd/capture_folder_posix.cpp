#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "base/whole_file.h"
#include "kvmfd/capture_folder.h"
#include "kvmfd/device_failure.h"

namespace kvmfd::link {

namespace {

// A folder of the user's alone: made so when missing; an existing one only when it is a folder
// (no link to one) that the user owns, its mode then narrowed to the user.
bool OwnPrivateFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    errno = EACCES;
    return false;
  }
  return (info.st_mode & 0077) == 0 || ::chmod(folder.c_str(), 0700) == 0;
}

DeviceFailure Refusal(const std::string& folder) {
  std::error_code error;
  const auto absolute = std::filesystem::absolute(folder, error);
  const std::string shown = error ? folder : absolute.string();
  const std::string reason = errno != 0 ? " (" + vizod::SystemErrorText(errno) + ")" : "";
  return DeviceFailure(vizod::DeviceResult::kWriteFailed, "no capture folder",
                       "a pasta de captura " + shown + " não pode ser usada" + reason);
}

}  // namespace

std::string PrepareCaptureFolder(const std::string& folder, bool isDefault) {
  errno = 0;
  if (!isDefault) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (std::filesystem::is_directory(folder, error)) return folder;
    errno = error ? error.value() : ENOTDIR;
    throw Refusal(folder);
  }
  if (OwnPrivateFolder(folder)) return folder;
  // Someone else holds the name in the shared folder: the user's own beside it, and failing
  // that a fresh one.
  const std::string own = folder + "-" + std::to_string(::geteuid());
  if (OwnPrivateFolder(own)) return own;
  std::string fresh = own + "-XXXXXX";
  if (::mkdtemp(fresh.data()) != nullptr) return fresh;
  throw Refusal(own);
}

}  // namespace kvmfd::link
