#include "device/shared_library.h"

#include <dlfcn.h>

namespace vizod::shared_library {

Handle Load(const std::string& path) {
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* Find(Handle library, const char* name) {
  return dlsym(library, name);
}

void Free(Handle library) {
  dlclose(library);
}

const char* DeviceLibraryName() {
  return "libkvmfd.so";
}

}  // namespace vizod::shared_library
