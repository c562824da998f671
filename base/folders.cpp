#include "base/folders.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <system_error>
#include <vector>

namespace vizod {

namespace {

#if defined(_WIN32)
constexpr const char* kFolderEnds = "\\/:";

std::string ModuleFile(HMODULE module) {
  char buffer[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(module, buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return std::string(buffer, n);
}
#else
constexpr const char* kFolderEnds = "/";
#endif

}  // namespace

std::string FolderPart(const std::string& path) {
  const auto cut = path.find_last_of(kFolderEnds);
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string ProgramFolder() {
#if defined(_WIN32)
  return FolderPart(ModuleFile(nullptr));
#else
  std::vector<char> buffer(4096);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};
  return FolderPart(std::string(buffer.data(), static_cast<std::size_t>(n)));
#endif
}

std::string ThisModuleFolder() {
#if defined(_WIN32)
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(&ThisModuleFolder), &module))
    return {};
  return FolderPart(ModuleFile(module));
#else
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ThisModuleFolder), &info) == 0 || info.dli_fname == nullptr)
    return {};
  std::error_code error;
  const std::string path = std::filesystem::absolute(info.dli_fname, error).string();
  if (error) return {};
  return FolderPart(path);
#endif
}

}  // namespace vizod
