/*
 * Windows counterparts: the module's file name comes from GetModuleFileNameW in UTF-16, is
 * converted to UTF-8 and cut by FolderPart.
 */
#include <windows.h>

#include <vector>

#include "base/folders.h"
#include "base/system_text.h"

namespace vizod {

namespace {

// The module's file name, however long the path is.
std::string ModuleFileName(HMODULE module) {
  // The call truncates silently and returns the buffer size, so sizes 260, 520 and so on up to
  // 16640 are tried. A name still cut at 16640 gives empty.
  for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
    std::vector<wchar_t> buffer(size);
    const DWORD n = GetModuleFileNameW(module, buffer.data(), size);
    if (n == 0) return {};
    if (n < size) return Utf8FromWide(std::wstring_view(buffer.data(), n));
  }
  return {};
}

}  // namespace

std::string ProgramFolder() {
  return FolderPart(ModuleFileName(nullptr));
}

std::string ThisModuleFolder() {
  HMODULE module = nullptr;
  // FROM_ADDRESS finds the module holding this function's code; UNCHANGED_REFCOUNT leaves a handle
  // that needs no FreeLibrary.
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&ThisModuleFolder), &module))
    return {};
  return FolderPart(ModuleFileName(module));
}

}  // namespace vizod
