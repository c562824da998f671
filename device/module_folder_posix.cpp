/*
 * Finds the program's folder through /proc/self/exe and a module's through dladdr, each with its
 * trailing slash.
 */
#include "device/module_folder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace vizod {

namespace {

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string ProgramFolder() {
  std::vector<char> buffer(4096);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink adds no terminator, so n is the length; a result that fills the whole buffer may be
  // truncated and is refused.
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};
  return FolderOf(std::string(buffer.data(), static_cast<std::size_t>(n)));
}

std::string ModuleFolder(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  std::error_code ec;
  // dladdr may give a name relative to the current folder, so it is made absolute.
  const std::string path = std::filesystem::absolute(info.dli_fname, ec).string();
  if (ec) return {};
  return FolderOf(path);
}

}  // namespace vizod
