#include "device/shared_library.h"

#include <windows.h>

#include <string>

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
  const DWORD error = module == nullptr ? GetLastError() : 0;
  SetErrorMode(previous);
  SetLastError(error);
  return reinterpret_cast<Handle>(module);
}

std::string LoadFailure() {
  const DWORD code = GetLastError();
  if (code == 0) return {};
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring reason = n ? std::wstring(text, n) : std::wstring();
  if (text) LocalFree(text);
  while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' ||
                             reason.back() == L' ' || reason.back() == L'.'))
    reason.pop_back();
  return "erro " + std::to_string(code) + (reason.empty() ? "" : ": " + Utf8FromWide(reason));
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
