#pragma once

#include <memory>
#include <string>

#include "device/device_library.h"
#include "device/module_folder.h"

namespace vizod {

// The library at an explicit path, imported on first use like OpenDeviceLibrary's.
std::unique_ptr<DeviceLibrary> OpenDeviceLibraryAt(const std::string& path);

}  // namespace vizod
