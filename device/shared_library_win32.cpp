#include "device/shared_library.h"

#include <windows.h>

#include "base/system_text.h"

namespace vizod::shared_library {

Handle Load(const std::string& path) {
  // No "insert a disk" or "entry point not found" boxes: a missing library is reported by the
  // caller in its own words.
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // A path: the library's own dependencies are looked up beside it. A bare name: the program's
  // folder and the system's folders, never the current folder, where anyone may have put a DLL.
  const bool isPath = path.find_first_of("\\/:") != std::string::npos;
  const std::wstring wide = isPath ? WideFilePath(path) : WideFromUtf8(path);
  HMODULE module =
      LoadLibraryExW(wide.c_str(), nullptr,
                     isPath ? LOAD_WITH_ALTERED_SEARCH_PATH : LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  // Windows 7 without its 2011 loader update knows no search flags: its own order applies there.
  if (module == nullptr && !isPath && GetLastError() == ERROR_INVALID_PARAMETER)
    module = LoadLibraryW(wide.c_str());
  SetErrorMode(previous);
  return reinterpret_cast<Handle>(module);
}

void* Find(Handle library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void Free(Handle library) {
  FreeLibrary(static_cast<HMODULE>(library));
}

const char* DeviceLibraryName() {
  return "KVMFD.DLL";
}

}  // namespace vizod::shared_library
