/*
 * Finds the program's or a module's folder on Windows from its file name, keeping the trailing
 * separator.
 */
#include "device/module_folder.h"

#include <windows.h>

#include <vector>

namespace vizod {

namespace {

// The module's file name, however long the path is.
std::string ModuleFileName(HMODULE module) {
  // A truncated name comes back with n == size, so the buffer doubles from MAX_PATH; the last size
  // tried is 16640.
  for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
    std::vector<char> buffer(size);
    const DWORD n = GetModuleFileNameA(module, buffer.data(), size);
    if (n == 0) return {};
    if (n < size) return std::string(buffer.data(), n);
  }
  return {};
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string ProgramFolder() {
  return FolderOf(ModuleFileName(nullptr));
}

std::string ModuleFolder(const void* address) {
  HMODULE module = nullptr;
  // Any address inside the module finds it, and its reference count is left alone, so nothing
  // needs freeing.
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCSTR>(address), &module))
    return {};
  return FolderOf(ModuleFileName(module));
}

}  // namespace vizod
