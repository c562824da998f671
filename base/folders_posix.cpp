/*
 * Finds the running program's folder through the /proc/self/exe link, and this code's own module
 * folder through dladdr on one of its functions. Both are cut by FolderPart.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "base/folders.h"

namespace vizod {

std::string ProgramFolder() {
  std::vector<char> buffer(4096);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink writes no terminator and shows a cut only by filling the buffer, so a full 4096 bytes
  // counts as failure.
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};
  return FolderPart(std::string(buffer.data(), static_cast<std::size_t>(n)));
}

std::string ThisModuleFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ThisModuleFolder), &info) == 0 || info.dli_fname == nullptr)
    return {};
  std::error_code error;
  // The loader's name may be relative, so it is made absolute against the working folder first.
  const std::string path = std::filesystem::absolute(info.dli_fname, error).string();
  if (error) return {};
  return FolderPart(path);
}

}  // namespace vizod
