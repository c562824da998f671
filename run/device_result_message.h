#pragma once

#include <string>

namespace vizod {

// The Portuguese text for a result code of the device library's COTEPE operation; the empty text
// for a code it does not know.
std::string DeviceResultMessage(int code);

}  // namespace vizod
