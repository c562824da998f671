#pragma once

#include <string>

#include "device/device_result.h"

namespace vizod {

// The Portuguese text of a device library result; the empty text for kOk and for a code outside
// the library's numbering.
std::string DeviceResultMessage(DeviceResult result);
std::string DeviceResultMessage(int code);

}  // namespace vizod
