#pragma once

#include <stdexcept>
#include <string>

#include "device/device_result.h"

namespace kvmfd {

// How the library's working reports a failure: thrown inside the library, and answered to the
// caller as its result code only by the exported operations (kvmfd/exports.cpp).
class DeviceFailure : public std::runtime_error {
 public:
  explicit DeviceFailure(vizod::DeviceResult result, const std::string& what = "device failure")
      : std::runtime_error(what), result_(result) {}
  vizod::DeviceResult result() const { return result_; }

 private:
  vizod::DeviceResult result_;
};

}  // namespace kvmfd
