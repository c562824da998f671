#include "device/device_library.h"

#include "convert/errors.h"

namespace vizod {

const char* DeviceLibraryFileName() {
#if defined(_WIN32)
  return "KVMFD.DLL";
#else
  return "libkvmfd.so";
#endif
}

std::unique_ptr<DeviceLibrary> OpenDeviceLibrary() { throw UserError("loader not built yet"); }

}  // namespace vizod
