#include "device/shared_library.h"

#include <dlfcn.h>

namespace vizod::shared_library {

Handle Load(const std::string& path) {
  // Stays mapped after dlclose: the crypto library inside keeps state for the whole process and
  // has no way to give it back, so unmapping it would only lose that memory.
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

std::string LoadFailure() {
  const char* reason = dlerror();
  return reason ? std::string(reason) : std::string();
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
