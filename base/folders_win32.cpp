#include <windows.h>

#include <vector>

#include "base/folders.h"

namespace vizod {

namespace {

// The module's file name, however long the path is.
std::string ModuleFileName(HMODULE module) {
  for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
    std::vector<char> buffer(size);
    const DWORD n = GetModuleFileNameA(module, buffer.data(), size);
    if (n == 0) return {};
    if (n < size) return std::string(buffer.data(), n);
  }
  return {};
}

}  // namespace

std::string ProgramFolder() {
  return FolderPart(ModuleFileName(nullptr));
}

std::string ThisModuleFolder() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(&ThisModuleFolder), &module))
    return {};
  return FolderPart(ModuleFileName(module));
}

}  // namespace vizod
