#pragma once

// Loading a shared library by name and finding its functions. One implementation per platform:
// shared_library_posix.cpp (dlopen), shared_library_win32.cpp (LoadLibrary).

#include <string>

namespace vizod::shared_library {

using Handle = void*;

// Nothing (nullptr) when the library cannot be loaded. A bare name is looked up on the system's
// search path.
Handle Load(const std::string& path);
// The system's reason why the last Load on this thread failed; empty when it gives none.
std::string LoadFailure();
// nullptr when the library has no such symbol.
void* Find(Handle library, const char* name);
void Free(Handle library);

// The device library's file name on this platform.
const char* DeviceLibraryName();

}  // namespace vizod::shared_library
