#pragma once

#include <memory>
#include <string>

#include "device/device_library.h"

namespace vizod {

// The library file that OpenDeviceLibrary's library loads: the maker's in an installation's home
// when it is there, else ours; the bare file name when only the system's search path is left.
std::string DeviceLibraryInUse();

// The library at an explicit path, imported on first use like OpenDeviceLibrary's.
std::unique_ptr<DeviceLibrary> OpenDeviceLibraryAt(const std::string& path);

}  // namespace vizod
